// Reads an answer a portal could send, whole and in pieces of the size its first byte gives: both
// must end the same way, and a body never exceeds its bound.
#include "platform/net/HttpResponseReader.h"

#include <cstdlib>
#include <string_view>

namespace {

using orvane::HttpResponseReader;

constexpr size_t kMaxBody = 1024;

HttpResponseReader Read(std::string_view answer, size_t piece) {
    HttpResponseReader reader(kMaxBody, 512);
    for (size_t at = 0; at < answer.size() && reader.state() == HttpResponseReader::State::Reading;
         at += piece)
        reader.Feed(answer.substr(at, piece));
    reader.Close();
    return reader;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const size_t piece = data[0] % 16 + 1;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    const HttpResponseReader whole = Read(answer, answer.size() + 1);
    const HttpResponseReader pieces = Read(answer, piece);
    if (whole.state() != pieces.state() || whole.status() != pieces.status() ||
        whole.body() != pieces.body() || whole.body().size() > kMaxBody)
        std::abort();
    return 0;
}
