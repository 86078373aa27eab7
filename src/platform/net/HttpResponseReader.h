#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// Reads one HTTP/1.x response as its bytes arrive, within fixed bounds, so that whatever a peer
// sends costs at most the bounds: a header block of at most `maxHeader` bytes, a body of at most
// `maxBody` bytes (delimited by Content-Length, chunked, or the end of the connection). A response
// that breaks the grammar is Malformed; a body over the bound is TooLarge (its status stays known,
// its body is dropped).
// Trailers after a chunked body are not read: the body is complete at its last chunk.
//
//   HttpResponseReader reader(16 * 1024);
//   while (reader.state() == HttpResponseReader::State::Reading) reader.Feed(received) / reader.Close();
//   if (reader.state() == State::Done && reader.status() == 200) Use(reader.body());
class HttpResponseReader {
public:
    enum class State { Reading, Done, Malformed, TooLarge };

    static constexpr size_t kDefaultMaxHeader = 8 * 1024;

    explicit HttpResponseReader(size_t maxBody, size_t maxHeader = kDefaultMaxHeader);

    State Feed(std::string_view bytes);
    // The peer closed the connection.
    State Close();

    State state() const { return _state; }
    // The status code once the header block is read, else 0.
    int status() const { return _status; }
    // The body when Done (what came of it, when Malformed).
    const std::string& body() const { return _body; }

private:
    enum class Framing { Length, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd };

    void ReadHeader();
    bool ParseHeader(std::string_view block);
    void ReadBody();
    void ReadChunks();
    void Append(std::string_view bytes);
    void TooLarge();

    const size_t _maxBody;
    const size_t _maxHeader;
    State _state = State::Reading;
    bool _headerRead = false;
    int _status = 0;
    Framing _framing = Framing::UntilClose;
    size_t _length = 0; // Length: the body's; Chunked: what is left of the chunk
    ChunkPart _chunkPart = ChunkPart::Size;
    std::string _pending; // received, not yet consumed
    std::string _body;
};

} // namespace orvane
