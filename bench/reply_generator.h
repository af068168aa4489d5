#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::bench {

// What a generated reply should look like.
struct ReplyShape {
    // The reply's size is this, give or take one tag (about 200 bytes).
    std::size_t target_bytes = 0;
    // How many namespaces hold tags; 0 picks default_namespace_count(target_bytes).
    std::size_t namespaces = 0;
    // The same shape and seed always give the same bytes, on any machine.
    std::uint64_t seed = 0x4b6573747276ULL;
    // The same reply as ExifTool's "-l -H -j" writes it: each value but SourceFile's in an object
    // with its description, its ID and, for some, a raw value ("num"), as ExifTool lays it out.
    bool detailed = false;
};

// 8 namespaces for a small reply, rising to 50 (the most there are) at 20 MB.
[[nodiscard]] std::size_t default_namespace_count(std::size_t target_bytes);

// The largest namespace count generate_reply accepts.
[[nodiscard]] std::size_t max_namespace_count();

// A reply like ExifTool's to "-j -G0:1" for one file: a JSON array holding one object whose
// keys are "Group:Subgroup:Tag" or "Group:Tag", plus a few bare keys ("SourceFile", and some
// that are never shown), in blocks per namespace. Values are a mix of short strings (some not
// ASCII, some with quotes or control characters), strings over 200 code points, integers
// (rarely beyond 64 bits), doubles, rationals as strings, booleans, arrays of strings, a few
// nested objects, a few nulls and empty strings, and now and then a key given twice.
[[nodiscard]] std::string generate_reply(const ReplyShape &shape);

// Reads a size such as "10K", "1M", "20M" (powers of 1000, as "KB" and "MB" are meant here)
// or a plain byte count; nothing for anything else.
[[nodiscard]] std::optional<std::size_t> parse_size(std::string_view text);

} // namespace kestrova::bench
