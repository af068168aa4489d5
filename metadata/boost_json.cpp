// Boost.JSON's implementation, compiled here once so that the programs need no Boost.JSON library:
// every other file includes only its headers.
#include <boost/json/src.hpp>
