/*
 * Parses an HTTP/1.x response piece by piece, wherever the network happens to split it. Feed
 * appends bytes to _pending; ReadHeader waits there for the blank line, then ParseHeader picks the
 * status and how the body is delimited, and ReadBody or ReadChunks moves body bytes into _body.
 * What is incomplete stays in _pending for the next Feed. Close settles a response still being
 * read, and once the state has left Reading it no longer changes.
 */
#include "platform/net/HttpResponseReader.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// A chunk-size line: hex digits and perhaps extensions; anything longer is not one.
constexpr size_t kMaxChunkSizeLine = 256;

// Sizes are compared first so that std::equal cannot run past the end of `b`. The casts matter
// because std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Digits of `base` (10 or 16) only, at most 15 of them: none of our bounds comes near.
bool ParseNumber(std::string_view text, int base, size_t& value) {
    // Fifteen hex digits stay below 2^60, so a 64-bit size_t cannot overflow. Signs and blanks are
    // refused too, and `value` is meaningful only when this returns true.
    if (text.empty() || text.size() > 15)
        return false;
    value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * static_cast<size_t>(base) + static_cast<size_t>(digit);
    }
    return true;
}

} // namespace

HttpResponseReader::HttpResponseReader(size_t maxBody, size_t maxHeader)
    : _maxBody(maxBody), _maxHeader(maxHeader) {}

HttpResponseReader::State HttpResponseReader::Feed(std::string_view bytes) {
    if (_state != State::Reading)
        return _state;
    _pending.append(bytes);
    if (!_headerRead)
        ReadHeader();
    // The bytes that completed the header block may already hold some of the body, so it is read
    // in the same call.
    if (_headerRead && _state == State::Reading)
        ReadBody();
    return _state;
}

HttpResponseReader::State HttpResponseReader::Close() {
    // Closing is a proper end only for a body that runs until the connection closes. A response
    // with a length or chunks would already be Done if it were complete, so here it was cut short.
    if (_state == State::Reading)
        _state = _headerRead && _framing == Framing::UntilClose ? State::Done : State::Malformed;
    return _state;
}

void HttpResponseReader::ReadHeader() {
    const size_t end = _pending.find(kHeaderEnd);
    // The limit applies before the blank line arrives too, so an endless header block cannot fill
    // the memory.
    if (end == std::string::npos) {
        if (_pending.size() > _maxHeader)
            _state = State::Malformed;
        return;
    }
    // The limit includes the blank line: with 8192 allowed, an `end` of 8188 passes and 8189 does
    // not.
    if (end + kHeaderEnd.size() > _maxHeader || !ParseHeader(std::string_view(_pending).substr(0, end))) {
        _state = State::Malformed;
        return;
    }
    // Done after ParseHeader, whose views point into _pending. What remains is the start of the
    // body.
    _pending.erase(0, end + kHeaderEnd.size());
    _headerRead = true;
    // An announced length over the bound is refused before any of the body is collected.
    if (_framing == Framing::Length && _length > _maxBody)
        TooLarge();
    else if (_framing == Framing::Length && _length == 0)
        _state = State::Done;
}

bool HttpResponseReader::ParseHeader(std::string_view block) {
    const size_t lineEnd = block.find(kLineEnd);
    const std::string_view statusLine = block.substr(0, lineEnd);
    // "HTTP/1.x NNN reason"
    size_t status = 0;
    // In "HTTP/1.1 200 OK" index 8 is the space and 9 to 11 the code. The reason may be missing,
    // so 12 characters are enough, but a thirteenth must be a space, which rules out a four-digit
    // code.
    if (statusLine.size() < 12 || !statusLine.starts_with("HTTP/1.") || statusLine[8] != ' ' ||
        !ParseNumber(statusLine.substr(9, 3), 10, status) ||
        (statusLine.size() > 12 && statusLine[12] != ' ') || status < 100)
        return false;
    bool chunked = false;
    bool haveLength = false;
    // `start` sits on the line end before each header line. For "HTTP/1.1 200 OK\r\nA: b" it goes
    // from 15 to 17, the line is "A: b", and with no further line end `start` becomes npos and the
    // loop ends.
    for (size_t start = lineEnd; start != std::string_view::npos && start < block.size();) {
        start += kLineEnd.size();
        const size_t next = block.find(kLineEnd, start);
        const std::string_view line =
            block.substr(start, next == std::string_view::npos ? next : next - start);
        start = next;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            // Only the last coding listed decides: "gzip, chunked" is chunked.
            const size_t comma = value.rfind(',');
            chunked = EqualsIgnoringCase(
                Trim(comma == std::string_view::npos ? value : value.substr(comma + 1)), "chunked");
        } else if (EqualsIgnoringCase(name, "Content-Length")) {
            size_t length = 0;
            // A repeated Content-Length is accepted if it agrees with the earlier one; 5 followed
            // by 6 makes the length ambiguous and the response Malformed.
            if (!ParseNumber(value, 10, length) || (haveLength && length != _length))
                return false;
            haveLength = true;
            _length = length;
        }
    }
    // Set only once all lines have passed, so a malformed header block leaves status() at 0.
    _status = static_cast<int>(status);
    // These statuses carry no body whatever their headers announce, so they are treated as having
    // length 0.
    const bool noBody = _status < 200 || _status == 204 || _status == 304;
    if (noBody) {
        _framing = Framing::Length;
        _length = 0;
    } else {
        // Chunked outranks Content-Length. The length is then cleared, because _length counts the
        // rest of the current chunk in that mode.
        _framing = chunked ? Framing::Chunked : haveLength ? Framing::Length : Framing::UntilClose;
        if (chunked)
            _length = 0;
    }
    return true;
}

void HttpResponseReader::ReadBody() {
    if (_framing == Framing::Chunked) {
        ReadChunks();
        return;
    }
    // _body never grows past _length, so the subtraction cannot wrap. With a length of 10, 6 bytes
    // read and 7 pending, 4 are taken and 3 stay unread.
    const size_t wanted = _framing == Framing::Length ? _length - _body.size() : _pending.size();
    const size_t taken = std::min(wanted, _pending.size());
    Append(std::string_view(_pending).substr(0, taken));
    _pending.erase(0, taken);
    if (_state == State::Reading && _framing == Framing::Length && _body.size() == _length)
        _state = State::Done;
}

// Cycles through Size, Data and DataEnd, returning wherever the bytes run out; _chunkPart and
// _length keep the place for the next Feed. "5\r\nhello\r\n0\r\n" yields "hello" and ends at the
// zero size.
void HttpResponseReader::ReadChunks() {
    while (_state == State::Reading) {
        if (_chunkPart == ChunkPart::Size) {
            const size_t end = _pending.find(kLineEnd);
            if (end == std::string::npos) {
                if (_pending.size() > kMaxChunkSizeLine + 1) // the line and its CR
                    _state = State::Malformed;
                return;
            }
            std::string_view line = std::string_view(_pending).substr(0, end);
            // Extensions after a semicolon are cut off: "1a;x=y" leaves "1a", which is 26 bytes.
            line = Trim(line.substr(0, line.find(';')));
            if (end > kMaxChunkSizeLine || !ParseNumber(line, 16, _length)) {
                _state = State::Malformed;
                return;
            }
            _pending.erase(0, end + kLineEnd.size());
            if (_length == 0) {
                _state = State::Done;
                return;
            }
            // Checked against the announced size, before the data arrives: 16000 bytes read plus a
            // chunk of 500 is over a bound of 16384.
            if (_body.size() + _length > _maxBody) {
                TooLarge();
                return;
            }
            _chunkPart = ChunkPart::Data;
        } else if (_chunkPart == ChunkPart::Data) {
            const size_t taken = std::min(_length, _pending.size());
            Append(std::string_view(_pending).substr(0, taken));
            _pending.erase(0, taken);
            _length -= taken;
            if (_length > 0)
                return;
            _chunkPart = ChunkPart::DataEnd;
        } else {
            // A lone CR may be half of the line end, so this waits for two bytes before judging
            // them.
            if (_pending.size() < kLineEnd.size())
                return;
            if (!_pending.starts_with(kLineEnd)) {
                _state = State::Malformed;
                return;
            }
            _pending.erase(0, kLineEnd.size());
            _chunkPart = ChunkPart::Size;
        }
    }
}

void HttpResponseReader::Append(std::string_view bytes) {
    // Only a body that runs until close can go over here; the other framings compare their
    // announced length with the bound beforehand.
    if (_body.size() + bytes.size() > _maxBody)
        TooLarge();
    else
        _body.append(bytes);
}

void HttpResponseReader::TooLarge() {
    // Leaving Reading stops the callers and makes later Feed calls return before they buffer
    // anything.
    _state = State::TooLarge;
    _body.clear();
}

} // namespace orvane
