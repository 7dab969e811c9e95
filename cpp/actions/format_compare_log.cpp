// The texts that format-before-execution compares, appended to three files so
// that the formatter's effect on real queries can be reviewed afterwards.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "actions/orchestrator.hpp"

namespace velmora {

namespace {

// The first 16 hexadecimal digits of the MD5 digest of the text: a label for
// the entries, not a safeguard.
std::string query_key(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 digest failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size && out.size() < 16; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out.substr(0, 16);
}

std::string without_trailing_line_feeds(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void append(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + file.string() + " for appending");
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void log_format_compare(const std::string& original, const std::string& formatted) {
    const std::filesystem::path dir(FORMAT_COMPARE_DIR);
    std::filesystem::create_directories(dir);
    const std::string header = "--* QUERY " + query_key(original) + " *--\n";
    const std::string before = without_trailing_line_feeds(original);
    const std::string after = without_trailing_line_feeds(formatted);
    append(dir / "original.txt", header + before + "\n\n");
    append(dir / "formatted.txt", header + after + "\n\n");
    append(dir / "original_formatted.txt",
           header + "\n--- ORIGINAL ---\n" + before + "\n" + "\n--- FORMATTED ---\n" + after + "\n\n");
}

}  // namespace velmora
