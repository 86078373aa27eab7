/*
 * Feeds canned responses to HttpResponseReader without a socket and checks the state, status and
 * body it ends in. A helper cuts a response into pieces, feeds them until the reader leaves
 * Reading and, if asked, reports the end of the connection. The table test runs each response
 * whole, byte by byte and in sevens, because the outcome must not depend on how the network splits
 * the data. The second test calls the reader directly to see its state between two pieces and
 * after the end.
 */
#include "platform/net/HttpResponseReader.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using State = HttpResponseReader::State;

// Bundles what a reader ends with, so that one comparison covers all three values and a failure
// prints them together through operator<<.
struct Outcome {
    State state;
    int status;
    std::string body;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << static_cast<int>(o.state) << " " << o.status << " \"" << o.body << "\"";
    }
};

// Feeds `response` in pieces of `piece` bytes (0: whole), then the end of the connection if
// `closes` and the reader still reads.
Outcome Read(const std::string& response, size_t piece, bool closes, size_t maxBody = 16) {
    // The small bounds let short literals reach them: 16 bytes of body by default and 128 for the
    // header.
    HttpResponseReader reader(maxBody, 128);
    // The last piece may be shorter, as substr stops at the end: 19 bytes in sevens go in as 7, 7
    // and 5. The max keeps the step above zero even for an empty response, for which the loop does
    // not run at all.
    const size_t step = piece == 0 ? std::max<size_t>(response.size(), 1) : piece;
    // Stops once the reader has decided, so bytes behind the end reach it only when they share a
    // piece with the end, as " and more" does when the response is fed whole.
    for (size_t at = 0; at < response.size() && reader.state() == State::Reading; at += step)
        reader.Feed(std::string_view(response).substr(at, step));
    if (closes)
        reader.Close();
    return {reader.state(), reader.status(), reader.body()};
}

TEST(HttpResponseReaderTest, ReadsEachFramingAndKeepsToTheBounds) {
    // Longer than both bounds, so it serves the oversized header line as well as the body without
    // a length.
    const std::string huge(200, 'x');
    struct Case {
        const char* what;
        std::string response;
        // When false, the reader must reach its final state from the bytes alone; when true, the
        // close either completes a body without a length or reveals one cut short.
        bool closes;
        Outcome expected;
    };
    // A length of 17 fails against the bound of 16 before any body arrives, and chunks of 8 and 9
    // fail at the second size line. A chunk line may hold 256 characters: "1;" plus 254 passes,
    // plus 255 does not. Faults in the header leave the status at 0, later ones keep 200. A
    // malformed body keeps the bytes read so far, while TooLarge yields an empty one even though 8
    // bytes had already come.
    const Case cases[] = {
        {"length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more",
         false,
         {State::Done, 200, "hello"}},
        {"length, other case",
         "HTTP/1.0 200 OK\r\ncontent-length:  2 \r\n\r\nhi",
         false,
         {State::Done, 200, "hi"}},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         false,
         {State::Done, 200, "abcde"}},
        {"chunked beats length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: gzip, "
         "chunked\r\n\r\n1\r\na\r\n0\r\n\r\n",
         false,
         {State::Done, 200, "a"}},
        {"the longest chunk line",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(254, 'e') +
             "\r\na\r\n0\r\n\r\n",
         false,
         {State::Done, 200, "a"}},
        {"a chunk line too long",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(255, 'e') +
             "\r\na\r\n0\r\n\r\n",
         false,
         {State::Malformed, 200, ""}},
        {"until close",
         "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it",
         true,
         {State::Done, 200, "all of it"}},
        {"no reason",
         "HTTP/1.1 401\r\nWWW-Authenticate: Basic\r\nContent-Length: 0\r\n\r\n",
         false,
         {State::Done, 401, ""}},
        {"redirect",
         "HTTP/1.1 302 Found\r\nLocation: http://10.9.9.9/\r\nContent-Length: 0\r\n\r\n",
         false,
         {State::Done, 302, ""}},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", false, {State::Done, 204, ""}},
        {"length over the bound",
         "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n",
         false,
         {State::TooLarge, 200, ""}},
        {"chunk over the bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n9\r\n",
         false,
         {State::TooLarge, 200, ""}},
        {"endless body", "HTTP/1.1 200 OK\r\n\r\n" + huge, false, {State::TooLarge, 200, ""}},
        {"cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc",
         true,
         {State::Malformed, 200, "abc"}},
        {"chunks cut short",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         true,
         {State::Malformed, 200, "ab"}},
        {"header cut short", "HTTP/1.1 200 OK\r\nContent-", true, {State::Malformed, 0, ""}},
        {"header over the bound",
         "HTTP/1.1 200 OK\r\nX: " + huge + "\r\n\r\n",
         false,
         {State::Malformed, 0, ""}},
        {"no HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, {State::Malformed, 0, ""}},
        {"garbage status", "HTTP/1.1 2x0 OK\r\n\r\n", false, {State::Malformed, 0, ""}},
        {"HTTP/2 text", "HTTP/2 200\r\n\r\n", false, {State::Malformed, 0, ""}},
        {"line without colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false, {State::Malformed, 0, ""}},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, {State::Malformed, 0, ""}},
        {"two lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         false,
         {State::Malformed, 0, ""}},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         false,
         {State::Malformed, 200, ""}},
        {"chunk without its end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n",
         false,
         {State::Malformed, 200, "a"}},
    };
    // Single bytes split every line end, chunk size and header name, which catches a reader that
    // expects any of them in one piece.
    for (const Case& c : cases)
        for (size_t piece : {size_t(0), size_t(1), size_t(7)})
            EXPECT_EQ(Read(c.response, piece, c.closes), c.expected) << c.what << ", pieces of " << piece;
}

TEST(HttpResponseReaderTest, WaitsForTheRestAndIgnoresWhatComesAfterTheEnd) {
    HttpResponseReader reader(64);
    // Two of four body bytes are in, so the reader goes on waiting, but the status can already be
    // read because the header is complete.
    EXPECT_EQ(reader.Feed("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"), State::Reading);
    EXPECT_EQ(reader.status(), 200);
    EXPECT_EQ(reader.Feed("cd"), State::Done);
    // A second response must not replace the first, which the status and body below confirm.
    // Closing after the end is no error either, unlike closing in the middle of a body.
    EXPECT_EQ(reader.Feed("HTTP/1.1 500 Oops\r\n\r\n"), State::Done);
    EXPECT_EQ(reader.Close(), State::Done);
    EXPECT_EQ(reader.body(), "abcd");
    EXPECT_EQ(reader.status(), 200);
}

} // namespace
} // namespace orvane
