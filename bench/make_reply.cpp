// Writes a generated reply to a file, for the Python yardstick and for anyone who needs one:
//   make_reply SIZE OUTPUT [--namespaces N] [--seed S] [--detailed]
// SIZE is a byte count or one with a K, M or G suffix (powers of 1000): 10K, 1M, 20M; the size of
// the plain reply, whose tags --detailed writes as ExifTool's "-l -H -j" does (a larger reply).
// OUTPUT "-" writes to standard output.

#include "reply_generator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int usage()
{
    std::cerr << "usage: make_reply SIZE OUTPUT [--namespaces N] [--seed S] [--detailed]\n"
                 "  SIZE: bytes, or with a K, M or G suffix (powers of 1000), e.g. 10K, 1M, 20M\n"
                 "  OUTPUT: a file name, or - for standard output\n";
    return 2;
}

bool read_number(std::string_view text, std::uint64_t &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    kestrova::bench::ReplyShape shape;
    const auto size = kestrova::bench::parse_size(argv[1]);
    if (!size)
        return usage();
    shape.target_bytes = *size;
    const std::string output = argv[2];
    for (int i = 3; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--detailed") {
            shape.detailed = true;
            --i;
            continue;
        }
        std::uint64_t value = 0;
        if (i + 1 >= argc || !read_number(argv[i + 1], value))
            return usage();
        if (option == "--namespaces")
            shape.namespaces = static_cast<std::size_t>(value);
        else if (option == "--seed")
            shape.seed = value;
        else
            return usage();
    }

    std::string reply;
    try {
        reply = kestrova::bench::generate_reply(shape);
    } catch (const std::exception &error) {
        std::cerr << "make_reply: " << error.what() << '\n';
        return 1;
    }
    if (output == "-") {
        std::cout.write(reply.data(), static_cast<std::streamsize>(reply.size()));
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(reply.data(), static_cast<std::streamsize>(reply.size()));
    file.close();
    if (!file) {
        std::cerr << "make_reply: cannot write " << output << '\n';
        return 1;
    }
    std::cerr << "make_reply: wrote " << reply.size() << " bytes to " << output << '\n';
    return 0;
}
