#include "metadata/json_reader.h"

#include "metadata/json_numbers.h"

#include <boost/json/basic_parser_impl.hpp>
// Boost.JSON's own compiled part, here once, so that the programs need no Boost.JSON library.
#include <boost/json/src.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace kestrova {
namespace {

using boost::json::error_code;
using boost::json::string_view;

// Copies of texts that cannot be borrowed from the decoded text, in one growing arena.
class TextStorage {
public:
    std::string_view keep(std::string_view text)
    {
        if (text.empty())
            return {};
        auto *copy = static_cast<char *>(arena_->allocate(text.size(), 1));
        std::memcpy(copy, text.data(), text.size());
        return { copy, text.size() };
    }
    std::unique_ptr<std::pmr::monotonic_buffer_resource> release() { return std::move(arena_); }

private:
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_
        = std::make_unique<std::pmr::monotonic_buffer_resource>();
};

// Builds JsonValues from the parser's events on flat stacks, as Boost's own value_stack does,
// but keeping key order and the exact text of integers. A member's key waits on the member
// stack for its value, so each value is moved once into place and once into its container.
// Texts that Boost hands over whole from the input are borrowed; those it pieces together,
// or unescapes into a buffer of its own, are copied into the storage.
class ValueBuilder {
public:
    ValueBuilder(std::string_view input, TextStorage &storage)
        : input_(input)
        , storage_(storage)
    {
    }

    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    bool on_document_begin(error_code &) { return true; }
    bool on_document_end(error_code &) { return true; }
    bool on_comment_part(string_view, error_code &) { return true; }
    bool on_comment(string_view, error_code &) { return true; }

    bool on_array_begin(error_code &)
    {
        frames_.push_back({ false, items_.size() });
        return true;
    }
    bool on_array_end(std::size_t, error_code &)
    {
        place(JsonValue { close_container(items_) });
        return true;
    }

    bool on_object_begin(error_code &)
    {
        frames_.push_back({ true, members_.size() });
        return true;
    }
    bool on_object_end(std::size_t, error_code &)
    {
        JsonObject object = close_container(members_);
        merge_duplicate_keys(object);
        place(JsonValue { std::move(object) });
        return true;
    }

    bool on_string_part(string_view s, std::size_t, error_code &)
    {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code &)
    {
        place(JsonValue { text_of(s) });
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code &)
    {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code &)
    {
        members_.push_back({ text_of(s), JsonValue {} });
        return true;
    }

    bool on_number_part(string_view s, error_code &)
    {
        number_.append(s.data(), s.size());
        return true;
    }
    // Boost's own conversions are not used: its doubles are not always correctly rounded
    // and its integers stop at 64 bits. The raw text is converted here instead.
    bool on_int64(std::int64_t, string_view s, error_code &ec) { return on_number(s, ec); }
    bool on_uint64(std::uint64_t, string_view s, error_code &ec) { return on_number(s, ec); }
    bool on_double(double, string_view s, error_code &ec) { return on_number(s, ec); }

    bool on_bool(bool b, error_code &)
    {
        place(JsonValue { b });
        return true;
    }
    bool on_null(error_code &)
    {
        place(JsonValue { nullptr });
        return true;
    }

    [[nodiscard]] JsonValue take_result() { return std::move(result_); }
    [[nodiscard]] const std::string &failure() const { return failure_; }

private:
    struct Frame {
        bool object;
        std::size_t start; // where the container's members or items begin on their stack
    };

    // Closes the innermost container, whose entries are those of `stack` from its start on, and
    // returns them as a container of their own. A container that holds the whole stack (such as
    // the one metadata object) takes it over without a copy.
    template <typename Entry> std::vector<Entry> close_container(std::vector<Entry> &stack)
    {
        const std::size_t start = frames_.back().start;
        frames_.pop_back();
        if (start == 0) {
            std::vector<Entry> all = std::move(stack);
            stack.clear();
            return all;
        }
        const auto first = stack.begin() + static_cast<std::ptrdiff_t>(start);
        std::vector<Entry> top(std::make_move_iterator(first), std::make_move_iterator(stack.end()));
        stack.erase(first, stack.end());
        return top;
    }

    void place(JsonValue &&value)
    {
        if (frames_.empty())
            result_ = std::move(value);
        else if (frames_.back().object)
            members_.back().second = std::move(value);
        else
            items_.push_back(std::move(value));
    }

    bool is_in_input(std::string_view part) const
    {
        const std::less_equal<const char *> not_after;
        return not_after(input_.data(), part.data())
            && not_after(part.data() + part.size(), input_.data() + input_.size());
    }

    std::string_view text_of(string_view last_part)
    {
        const std::string_view part(last_part.data(), last_part.size());
        if (text_.empty())
            return is_in_input(part) ? part : storage_.keep(part);
        text_.append(part);
        const std::string_view whole = storage_.keep(text_);
        text_.clear();
        return whole;
    }

    bool on_number(string_view last_part, error_code &ec)
    {
        std::string_view raw(last_part.data(), last_part.size());
        if (!number_.empty()) {
            number_.append(raw);
            raw = storage_.keep(number_);
        } else if (!is_in_input(raw)) {
            raw = storage_.keep(raw);
        }
        const bool ok = place_number(raw);
        number_.clear();
        if (!ok)
            ec = boost::system::errc::make_error_code(boost::system::errc::value_too_large);
        return ok;
    }

    bool place_number(std::string_view raw)
    {
        if (raw.find_first_of(".eE") == std::string_view::npos) {
            const std::size_t digits = raw.size() - (raw.front() == '-' ? 1 : 0);
            if (digits > max_integer_digits) {
                failure_ = "integer of " + std::to_string(digits) + " digits, more than the "
                    + std::to_string(max_integer_digits) + " accepted";
                return false;
            }
            place(JsonValue { JsonInteger { raw == "-0" ? std::string_view("0") : raw } });
            return true;
        }
        place(JsonValue { JsonDouble { double_from_json_number(raw), raw } });
        return true;
    }

    // A key that occurs twice keeps its first place and takes its last value.
    static void merge_duplicate_keys(JsonObject &object)
    {
        std::vector<bool> dropped;
        const auto merge = [&](std::size_t first, std::size_t later) {
            object[first].second = std::move(object[later].second);
            dropped.resize(object.size());
            dropped[later] = true;
        };
        if (object.size() <= 16) {
            for (std::size_t i = 1; i < object.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if ((dropped.empty() || !dropped[j]) && object[j].first == object[i].first) {
                        merge(j, i);
                        break;
                    }
                }
            }
        } else {
            // An open-addressing table: far cheaper here than a node per key.
            boost::unordered_flat_map<std::string_view, std::size_t, std::hash<std::string_view>> first_index;
            first_index.reserve(object.size());
            for (std::size_t i = 0; i < object.size(); ++i) {
                const auto [entry, added] = first_index.try_emplace(object[i].first, i);
                if (!added)
                    merge(entry->second, i);
            }
        }
        if (dropped.empty())
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < object.size(); ++i) {
            if (dropped[i])
                continue;
            if (kept != i)
                object[kept] = std::move(object[i]);
            ++kept;
        }
        object.resize(kept);
    }

    std::string_view input_;
    TextStorage &storage_;
    std::vector<Frame> frames_;
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
    JsonValue result_;
    std::string text_;
    std::string number_;
    std::string failure_;
};

std::string position_of(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

std::string hex_byte(unsigned char byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    return { '0', 'x', digits[byte >> 4], digits[byte & 15] };
}

std::string describe(
    const boost::json::error_code &ec, const ValueBuilder &builder, std::string_view text, std::size_t offset)
{
    std::string what;
    if (!builder.failure().empty())
        what = builder.failure();
    else if (ec == boost::json::error::too_deep)
        what = "nesting deeper than " + std::to_string(max_json_depth) + " levels";
    else if (ec == boost::json::error::incomplete)
        what = "the text ends before the JSON value does";
    else if (offset == 0 && text.starts_with("\xEF\xBB\xBF"))
        what = "a byte-order mark before the JSON value";
    else if (offset < text.size()
        && (static_cast<unsigned char>(text[offset]) < 0x20 || static_cast<unsigned char>(text[offset]) >= 0x80))
        what = ec.message() + " (byte " + hex_byte(static_cast<unsigned char>(text[offset])) + ")";
    else
        what = ec.message();
    return what + " at " + position_of(text, offset);
}

struct ParseAttempt {
    boost::json::error_code ec;
    std::size_t consumed = 0;
    JsonValue value;
    std::string failure;
};

ParseAttempt parse(std::string_view text, bool known_valid_utf8, TextStorage &storage)
{
    boost::json::parse_options options;
    options.max_depth = max_json_depth;
    options.allow_invalid_utf8 = known_valid_utf8;
    boost::json::basic_parser<ValueBuilder> parser(options, text, storage);
    ParseAttempt attempt;
    attempt.consumed = parser.write_some(false, text.data(), text.size(), attempt.ec);
    if (attempt.ec)
        attempt.failure = describe(attempt.ec, parser.handler(), text, attempt.consumed);
    else
        attempt.value = parser.handler().take_result();
    return attempt;
}

} // namespace

bool operator==(const JsonValue &a, const JsonValue &b) { return a.data == b.data; }

JsonDocument decode_json(std::string_view text)
{
    if (text.find_first_not_of(" \t\n\r") == std::string_view::npos)
        throw JsonDecodeError("no JSON value in an empty or blank text");
    // Qt checks UTF-8 several times faster than Boost's parser does as it goes; Boost's own
    // check then runs only to tell where a text is broken.
    const bool valid_utf8 = QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
    TextStorage storage;
    ParseAttempt attempt = parse(text, valid_utf8, storage);
#if KESTROVA_TAME_HUGE_EXPONENTS
    if (attempt.ec == boost::json::error::exponent_overflow) {
        storage = TextStorage();
        attempt = parse(storage.keep(tame_huge_exponents(text)), valid_utf8, storage);
    }
#endif
    if (attempt.ec)
        throw JsonDecodeError(attempt.failure);
    if (attempt.consumed != text.size())
        throw JsonDecodeError("text after the JSON value at " + position_of(text, attempt.consumed));
    return { std::move(attempt.value), storage.release() };
}

} // namespace kestrova
