// Boost.JSON's implementation, compiled here once where Kestrova is built without the Boost.JSON
// library (Windows): every other file includes only its headers.
#include <boost/json/src.hpp>
