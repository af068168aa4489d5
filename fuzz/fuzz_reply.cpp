// Fuzz target: arbitrary bytes as ExifTool's reply to "-j", through outcome_of_reply and
// clipboard_text, with the invariants of invariants.h checked on every outcome; and as its
// reply to "-l -H -j", with the invariants that hold for any reply.
#include "invariants.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char *>(data), size);
    // Inputs of odd length also come with a line on standard error, line breaks and all.
    const QStringView error_line = size % 2 == 1 ? QStringView(u"Error: File not found -\r\nx.jpg") : QStringView();
    kestrova::fuzz::check_reply(reply, error_line);
    kestrova::fuzz::check_any_detailed_reply(reply);
    return 0;
}
