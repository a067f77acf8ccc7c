#pragma once

// The system's media transport controls of a window (the media flyout, the lock screen, the
// keyboard's media keys), through the Windows Runtime without its projection headers.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace videos::win {

enum class MediaButton { Play, Pause, Stop, Next, Previous };
enum class MediaStatus { Closed, Stopped, Playing, Paused };

class MediaTransportControls
{
public:
    // Runs on a thread of the system's choosing, never the caller's: hand the press over.
    using ButtonHandler = std::function<void(MediaButton)>;
    // The same for the seek bar, with the position asked for in milliseconds.
    using SeekHandler = std::function<void(std::int64_t)>;

    // The controls of `window`, a top-level window of this process; the COM apartment must be
    // entered. Null where the system has none; `failure` then tells why.
    static std::unique_ptr<MediaTransportControls>
    forWindow(HWND window, ButtonHandler onButton, SeekHandler onSeek, HRESULT *failure = nullptr);
    ~MediaTransportControls();
    MediaTransportControls(const MediaTransportControls &) = delete;
    MediaTransportControls &operator=(const MediaTransportControls &) = delete;

    // Each gives false when the system refused.
    bool setEnabled(bool enabled);
    bool setButtons(bool play, bool pause, bool stop, bool next);
    bool setStatus(MediaStatus status);
    // Title and artist as shown; the picture is fetched by the system from `thumbnailUri`
    // (none when empty).
    bool setDisplay(const std::wstring &title, const std::wstring &artist,
                    const std::wstring &thumbnailUri);
    bool clearDisplay();
    // The seek bar, in milliseconds; false where the system has no timeline.
    bool setTimeline(std::int64_t positionMs, std::int64_t lengthMs);

private:
    struct Parts;
    explicit MediaTransportControls(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

} // namespace videos::win
