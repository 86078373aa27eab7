/*
 * Runs a wall of muted live streams, one tile for each list entry that carries a headset. While
 * open, Update either rebuilds all tiles, when the list no longer matches them, or hands each its
 * latest health through Refresh, which retries ended streams and picks the message. A tile's place
 * in `_tiles` also numbers its texture, which is how PlayerFor gets from a handle to a player. A
 * tap climbs from the tile to the grid's Watch, which closes the grid and works the main player by
 * pressing its existing buttons.
 */
#include "liveview/HeadsetGrid.h"

#include "liveview/DevicePortalAddress.h"
#include "liveview/HeadsetHealthMonitor.h"
#include "liveview/HeadsetHealthView.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/HololenseManager.h"
#include "liveview/NetworkVideoPlayer.h"
#include "liveview/SideLoadController.h"
#include "liveview/VideoControlsManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace orvane {
namespace {

void Click(const Ref<GameObject>& object) {
    // A null object and one without a Button both throw, so a press that cannot happen does not
    // pass silently.
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button)
        throw NullReferenceError("no Button on the object to press");
    button->onClick.Invoke();
}

// The health the portal's answers show for a headset that has no answer yet.
bool Unreachable(HeadsetReach reach) {
    // Unchecked is left out: a headset not polled yet reads as connecting, not as failed, if its
    // player has a stream address.
    return reach == HeadsetReach::NoAnswer || reach == HeadsetReach::LoginRefused ||
           reach == HeadsetReach::BadAddress;
}

} // namespace

void HeadsetGridTile::Start() {
    // The copy's own button: a tap watches this tile's headset large.
    if (auto* button = GetComponent<Button>())
        button->onClick.AddListener([tile = Ref<HeadsetGridTile>(*this)] {
            if (!tile)
                return;
            // The tile keeps no link to its grid, so the nearest object from here upwards that
            // carries one is taken. The return must follow Watch at once, because the tile is
            // destroyed by then.
            for (GameObject* at = &tile->gameObject(); at; at = at->parent())
                if (auto* grid = at->GetComponent<HeadsetGrid>()) {
                    grid->Watch(*tile);
                    return;
                }
        });
}

void HeadsetGridTile::VisitReferences(ReferenceVisitor& visit) {
    visit(picture);
    visit(nameLabel);
    visit(message);
    visit(health);
    visit(player);
    visit(headsetButton);
}

HeadsetGrid::HeadsetGrid(MainThreadQueue& queue, MediaTimeouts timeouts)
    : _queue(queue), _timeouts(timeouts) {}

const MessageTable& HeadsetGrid::Messages() const {
    static const auto table = MessageTable::Of<HeadsetGrid>(
        {{"Open", &HeadsetGrid::Open}, {"Close", &HeadsetGrid::Close}, {"Toggle", &HeadsetGrid::Toggle}});
    return table;
}

void HeadsetGrid::Open() {
    // A second Open would append another set of tiles to `_tiles`.
    if (_open)
        return;
    _open = true;
    view->SetActive(true);
    MakeTiles();
}

void HeadsetGrid::Close() {
    if (!_open)
        return;
    _open = false;
    DestroyTiles();
    // OnDestroy also comes through here, when the view may already be gone.
    if (view)
        view->SetActive(false);
}

void HeadsetGrid::Toggle() {
    if (_open)
        Close();
    else
        Open();
}

void HeadsetGrid::Watch(HeadsetGridTile& tile) {
    const Ref<GameObject> button = tile.headsetButton;
    // Read before Close destroys the tile. Address and name must both match, so two entries that
    // share an address still count as different headsets.
    const bool loaded = SideLoadController::isSideLoaded && SideLoadController::deviceIp == tile.address &&
                        SideLoadController::deviceName == tile.name;
    Close(); // `tile` is gone from here on
    VideoControlsManager* hub = VideoControlsManager::Instance();
    if (!button || !hub)
        return;
    const bool playing = hub->mediaPlayer && hub->mediaPlayer->IsPlaying();
    if (loaded && playing)
        return; // already on the main player
    // While another headset plays, this makes three presses: the list button, then play/stop to
    // stop, then play/stop to start. A headset that is loaded but idle needs only the last.
    if (!loaded)
        Click(button);
    if (playing)
        Click(hub->playbackControlButton); // stops the other headset's stream
    Click(hub->playbackControlButton);
}

NetworkVideoPlayer* HeadsetGrid::PlayerFor(TextureHandle handle) const {
    // Ids are unsigned, so the lower bound is tested first: the subtraction would wrap for a
    // smaller id. With three tiles, offsets 0 to 2 pass and 3 gives null.
    if (handle.id < kFirstTileTexture || handle.id - kFirstTileTexture >= _tiles.size())
        return nullptr;
    const Ref<HeadsetGridTile>& tile = _tiles[handle.id - kFirstTileTexture];
    return tile ? tile->player.get() : nullptr;
}

bool HeadsetGrid::AnyPlaying() const {
    for (const Ref<HeadsetGridTile>& tile : _tiles)
        if (tile && tile->player && tile->player->IsPlaying())
            return true;
    return false;
}

void HeadsetGrid::MakeTiles() {
    const HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return;
    const auto* monitor = manager->GetComponent<HeadsetHealthMonitor>();
    const DevicePortalCredentials& credentials = SideLoadController::Credentials();
    auto* template_ = tileTemplate->GetComponent<HeadsetGridTile>();
    if (!template_)
        throw NullReferenceError("no HeadsetGridTile on '" + tileTemplate->Path() + "'");
    for (const Ref<GameObject>& entry : manager->hololensButtons()) {
        const auto* headset = entry ? entry->GetComponent<HololenseButtonBehaviour>() : nullptr;
        if (!headset)
            continue;
        HeadsetGridTile& tile = scene().Instantiate(*template_, content.get());
        tile.gameObject().SetActive(true);
        tile.headsetButton = entry;
        tile.name = headset->myName;
        tile.address = headset->myIP;
        tile.nameLabel->text = tile.name;
        // The size before emplace_back is this tile's index, so the first tile gets offset 0 and
        // the second 1. PlayerFor relies on the two staying equal.
        tile.picture->sprite = Sprite::Texture({kFirstTileTexture + _tiles.size()});
        auto& player = tile.gameObject().AddComponent<NetworkVideoPlayer>(_queue, nullptr, _timeouts);
        player.LimitPictures(kTilePicture);
        player.Mute(true);
        tile.player = player;
        _tiles.emplace_back(tile);
        // A host that may not carry the login plays nothing: its tile says it does not answer.
        if (std::optional<std::string> stream =
                DevicePortalAddress::LiveStream(credentials, tile.address, DevicePortalStream::Low)) {
            player.SetSourcePath(std::move(*stream));
            player.Play();
        }
        Refresh(tile, monitor ? monitor->HealthOf(tile.address) : HeadsetHealth{});
    }
    if (auto* rect = content->GetComponent<RectTransform>()) {
        // Rounds up to whole rows: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, 840 high at the
        // default row height.
        const auto rows = (static_cast<int>(_tiles.size()) + columns - 1) / columns;
        rect->sizeDelta.y = static_cast<float>(rows) * rowHeight;
    }
}

void HeadsetGrid::DestroyTiles() {
    for (const Ref<HeadsetGridTile>& tile : _tiles)
        if (tile)
            scene().Destroy(tile->gameObject());
    _tiles.clear();
}

// Compares place by place and by identity, so the same buttons in another order count as a change,
// as does a tile that has died. With no manager, leftover tiles count as a change, and the rebuild
// then leaves none.
bool HeadsetGrid::ListChanged() const {
    const HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return !_tiles.empty();
    const auto& buttons = manager->hololensButtons();
    if (buttons.size() != _tiles.size())
        return true;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!_tiles[i] || _tiles[i]->headsetButton.get() != buttons[i].get())
            return true;
    return false;
}

void HeadsetGrid::Update() {
    if (!_open)
        return;
    if (ListChanged()) {
        DestroyTiles();
        MakeTiles();
        return;
    }
    const HololenseManager* manager = HololenseManager::Instance();
    const auto* monitor = manager ? manager->GetComponent<HeadsetHealthMonitor>() : nullptr;
    // ListChanged has just found each tile alive, so they are dereferenced without a test.
    for (const Ref<HeadsetGridTile>& tile : _tiles)
        Refresh(*tile, monitor ? monitor->HealthOf(tile->address) : HeadsetHealth{});
}

void HeadsetGrid::Refresh(HeadsetGridTile& tile, const HeadsetHealth& health) {
    NetworkVideoPlayer& player = *tile.player;
    // endedAt keeps the time the end was first seen, so later frames do not push the retry back.
    if (player.LastEnd() == StreamEnd::None)
        tile.endedAt = -1;
    else if (tile.endedAt < 0)
        tile.endedAt = scene().time();
    // An ended stream is tried again once its portal answers, a while after the end.
    if (tile.endedAt >= 0 && !player.SourcePath().empty()) {
        // An end seen at 12 s is due at 17 s. If the portal is not reachable then, the retry waits
        // for a refresh that finds it so.
        const double due = tile.endedAt + kRetrySeconds;
        if (scene().time() >= due && health.reach == HeadsetReach::Reachable) {
            player.Play();
            tile.endedAt = -1;
        } else {
            RequestFrameAt(due);
        }
    }

    if (tile.health && !(tile.health->shown() == health))
        tile.health->Show(health);
    // The first match wins. The stream's own end goes before the polled health, which speaks only
    // while the player reports no end.
    std::string why;
    if (player.State() == MediaPlayerState::Playing)
        why = "";
    else if (player.LastEnd() != StreamEnd::None)
        why = StreamEndText(tile.name, player.LastEnd());
    else if (health.reach == HeadsetReach::LoginRefused)
        why = StreamEndText(tile.name, StreamEnd::LoginRefused);
    else if (Unreachable(health.reach) || player.SourcePath().empty())
        why = StreamEndText(tile.name, StreamEnd::NeverOpened);
    else
        why = kConnecting;
    tile.message->gameObject().SetActive(!why.empty());
    if (tile.message->text != why)
        tile.message->text = why;
}

void HeadsetGrid::VisitReferences(ReferenceVisitor& visit) {
    visit(view);
    visit(content);
    visit(tileTemplate);
}

} // namespace orvane
