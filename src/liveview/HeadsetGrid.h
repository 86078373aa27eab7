#pragma once

#include "liveview/HeadsetHealth.h"
#include "platform/media/MediaSession.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class GameObject;
class HeadsetHealthView;
class Image;
class MainThreadQueue;
class NetworkVideoPlayer;
class Text;

// One tile of the headset grid: its headset's low stream, name, health and, where the picture
// would be, why there is none. A copy of the grid's tile template; the grid adds the player.
class HeadsetGridTile final : public Component {
public:
    Ref<Image> picture; // shows the tile's texture
    Ref<Text> nameLabel;
    Ref<Text> message; // hidden while the picture plays
    Ref<HeadsetHealthView> health;

    Ref<NetworkVideoPlayer> player;
    Ref<GameObject> headsetButton; // the headset list's button the tile stands for
    std::string name;
    std::string address;
    double endedAt = -1; // scene time the stream was found ended; -1 while it is not

    void Start() override;

    void VisitReferences(ReferenceVisitor& visit) override;
};

// The grid of every headset's live picture, over the headset list and the video while it is open.
// Open makes one tile (a copy of `tileTemplate` under `content`) per button of the headset list
// (HololenseManager), each playing its headset's low stream (the stream address with the portal
// login, DevicePortalStream::Low) on a player of its own that takes pictures of at most
// kTilePicture, shown through texture kFirstTileTexture + the tile's position. `content` is sized
// for rows of `rowHeight`; its parent scrolls.
//
// Each frame a tile shows its headset's health (the HeadsetHealthMonitor's last answer) and, while
// no picture plays, why: the words of the main player's panel for a stream that ended
// (VideoPanelMessage::EndText), for a headset whose portal does not answer or refuses the login
// the same words before its stream has given up, else "Connecting…". A stream that ended is played
// again kRetrySeconds later once the portal answers. A list that changes while the grid is open
// makes the tiles again.
//
// A tap on a tile (Watch) loads its headset as a press on its list button does, closes the grid and
// plays the headset in the main player with the play/stop control (a press on it; twice while
// another headset plays, as previous and next do); a headset already playing there plays on.
// Close destroys the tiles, which stops their streams and ends their threads and connections.
// Main thread only.
//
//   auto& grid = root.AddComponent<HeadsetGrid>(queue);
//   grid.view = root; grid.content = content; grid.tileTemplate = tile;
//   opener.onClick.AddPersistentListener(grid, "Toggle");
class HeadsetGrid final : public Component {
public:
    static constexpr PictureSize kTilePicture{428, 240};
    static constexpr std::uint64_t kFirstTileTexture = 0x6772696400000000; // "grid"
    static constexpr double kRetrySeconds = 5;
    static constexpr const char* kConnecting = "Connecting\u2026";

    explicit HeadsetGrid(MainThreadQueue& queue, MediaTimeouts timeouts = {});

    Ref<GameObject> view; // shown while open
    Ref<GameObject> content;
    Ref<GameObject> tileTemplate; // carries a HeadsetGridTile
    float rowHeight = 280;
    int columns = 3;

    void Open();
    void Close();
    void Toggle();
    bool IsOpen() const { return _open; }
    void Watch(HeadsetGridTile& tile);

    const std::vector<Ref<HeadsetGridTile>>& tiles() const { return _tiles; }
    // The player of the tile shown through `handle`; null when no open tile is.
    NetworkVideoPlayer* PlayerFor(TextureHandle handle) const;
    // True while a tile's stream opens or plays.
    bool AnyPlaying() const;

    void Update() override;
    void OnDestroy() override { Close(); }

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    void MakeTiles();
    void DestroyTiles();
    bool ListChanged() const;
    void Refresh(HeadsetGridTile& tile, const HeadsetHealth& health);

    MainThreadQueue& _queue;
    MediaTimeouts _timeouts;
    bool _open = false;
    std::vector<Ref<HeadsetGridTile>> _tiles;
};

} // namespace orvane
