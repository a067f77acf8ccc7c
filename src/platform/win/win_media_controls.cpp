/*
 * Connects a window to the system media transport controls through raw Windows Runtime ABI
 * interfaces. forWindow gets the interop activation factory, asks it for the window's controls and
 * takes their display updater. It then registers a button delegate and, where the second controls
 * interface exists, a seek delegate, and keeps everything in Parts owned by the object. The
 * setters push enablement, status, display text, thumbnail and timeline into those interfaces. The
 * destructor unregisters the delegates, then clears and disables the controls; Ref and HString own
 * the COM pointers and runtime strings, and the delegates turn system callbacks into the caller's
 * std::function handlers.
 */
#include "win_media_controls.h"

#include "win_media_abi.h"

#include <roapi.h>
#include <winstring.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace videos::win {

namespace {

// {00000000-0000-0000-c000-000000000046}
constexpr GUID kUnknownIid = {0, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};

// Sole owner of one COM reference: it adopts a pointer without AddRef and releases it once, on
// reset or destruction; copying is deleted so two owners never release the same reference.
template <typename T> class Ref
{
public:
    Ref() = default;
    explicit Ref(T *adopted) : m_pointer(adopted) {}
    ~Ref() { reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    T *get() const { return m_pointer; }
    T *operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    T **put()
    {
        // Out-parameter calls overwrite the pointer, so any reference already held is released
        // first rather than leaked.
        reset();
        return &m_pointer;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    void reset()
    {
        if (m_pointer) {
            // The member is cleared before Release is called, so the same pointer is never
            // released twice.
            std::exchange(m_pointer, nullptr)->Release();
        }
    }

private:
    T *m_pointer = nullptr;
};

// Owns a runtime string made from a view; the creation HRESULT is kept for callers to check, and
// the handle is deleted only if one was made.
class HString
{
public:
    // m_string must stay declared before m_result: members initialise in declaration order, so its
    // nullptr default runs first and WindowsCreateString then fills it, whereas the other order
    // would overwrite the new handle with null.
    explicit HString(std::wstring_view text)
        : m_result(WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &m_string))
    {
    }
    ~HString()
    {
        if (m_string) {
            WindowsDeleteString(m_string);
        }
    }
    HString(const HString &) = delete;
    HString &operator=(const HString &) = delete;

    HRESULT result() const { return m_result; }
    HSTRING get() const { return m_string; } // null is the empty string

private:
    HSTRING m_string = nullptr;
    HRESULT m_result;
};

// Puts the class's activation factory, as interface iid, into factory; if the class name cannot be
// made into a runtime string, that failure is returned instead.
template <typename T>
HRESULT activationFactory(const wchar_t *className, const GUID &iid, Ref<T> &factory)
{
    const HString name(className);
    if (FAILED(name.result())) {
        return name.result();
    }
    return RoGetActivationFactory(name.get(), iid, factory.putVoid());
}

// Maps the system's button code onto MediaButton; Invoke drops any code that maps to none.
std::optional<MediaButton> mediaButton(std::int32_t button)
{
    switch (button) {
    case abi::ButtonPlay:
        return MediaButton::Play;
    case abi::ButtonPause:
        return MediaButton::Pause;
    case abi::ButtonStop:
        return MediaButton::Stop;
    case abi::ButtonNext:
        return MediaButton::Next;
    case abi::ButtonPrevious:
        return MediaButton::Previous;
    default:
        return std::nullopt; // buttons we never enable
    }
}

// What both delegates share: identity, agility and the reference count.
template <typename Interface, const GUID *Iid> class Delegate : public Interface
{
public:
    // Answers for IUnknown, the delegate's own interface and the agile marker, each time handing
    // out the Interface pointer with a reference added; any other iid gets null and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object) {
            return E_POINTER;
        }
        if (IsEqualGUID(iid, kUnknownIid) || IsEqualGUID(iid, *Iid) ||
            IsEqualGUID(iid, abi::kAgileObjectIid)) {
            *object = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The value returned by the atomic decrement is used, not a later read, so only the
        // release that reaches zero deletes.
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // Protected, so the object is destroyed only through Release.
    virtual ~Delegate() = default;

    // Nothing may unwind into the system's code.
    template <typename Call> static HRESULT guarded(Call &&call)
    {
        // S_OK whatever the handler does, unless it throws; any exception becomes E_FAIL.
        try {
            call();
        } catch (...) {
            return E_FAIL;
        }
        return S_OK;
    }

private:
    // Starts at 1: the reference the creator holds, which the Ref in forWindow adopts.
    std::atomic<ULONG> m_references{1};
};

// Forwards ButtonPressed events to the caller's handler on whatever thread the system calls
// Invoke.
class ButtonHandler final : public Delegate<abi::IButtonHandler, &abi::kButtonHandlerIid>
{
public:
    explicit ButtonHandler(std::function<void(MediaButton)> onButton)
        : m_onButton(std::move(onButton))
    {
    }

    HRESULT STDMETHODCALLTYPE Invoke(abi::IControls *, abi::IButtonPressedArgs *args) override
    {
        if (!args) {
            return E_INVALIDARG;
        }
        // -1 maps to no button, so a value left unwritten is dropped.
        std::int32_t button = -1;
        const HRESULT result = args->get_Button(&button);
        if (FAILED(result)) {
            return result;
        }
        const std::optional<MediaButton> pressed = mediaButton(button);
        // Unknown buttons and an empty handler are still answered with S_OK.
        if (!pressed || !m_onButton) {
            return S_OK;
        }
        return guarded([&] { m_onButton(*pressed); });
    }

private:
    const std::function<void(MediaButton)> m_onButton;
};

class PositionHandler final : public Delegate<abi::IPositionHandler, &abi::kPositionHandlerIid>
{
public:
    explicit PositionHandler(std::function<void(std::int64_t)> onSeek) : m_onSeek(std::move(onSeek))
    {
    }

    HRESULT STDMETHODCALLTYPE Invoke(abi::IControls *, abi::IPositionRequestArgs *args) override
    {
        if (!args) {
            return E_INVALIDARG;
        }
        abi::TimeSpan position{0};
        const HRESULT result = args->get_RequestedPlaybackPosition(&position);
        if (FAILED(result)) {
            return result;
        }
        if (!m_onSeek) {
            return S_OK;
        }
        // TimeSpan counts 100 ns ticks: 12'345'678 ticks give 1'234 ms, and negative requests
        // become 0.
        const std::int64_t ms = position.duration < 0 ? 0 : position.duration / 10'000;
        return guarded([&] { m_onSeek(ms); });
    }

private:
    const std::function<void(std::int64_t)> m_onSeek;
};

// Milliseconds into the 100 ns ticks of a TimeSpan, bounded to what fits.
abi::TimeSpan ticks(std::int64_t ms)
{
    // kMaxMs is INT64_MAX / 10'000, so bounded * 10'000 cannot overflow; 1'500 ms gives 15'000'000
    // ticks and -5 ms gives 0.
    constexpr std::int64_t kMaxMs = std::numeric_limits<std::int64_t>::max() / 10'000;
    const std::int64_t bounded = ms < 0 ? 0 : (ms > kMaxMs ? kMaxMs : ms);
    return abi::TimeSpan{bounded * 10'000};
}

} // namespace

namespace abi {

// Each returns a new delegate with its one starting reference owned by the caller.
IButtonHandler *newButtonHandler(std::function<void(MediaButton)> onButton)
{
    return new ButtonHandler(std::move(onButton));
}

IPositionHandler *newPositionHandler(std::function<void(std::int64_t)> onSeek)
{
    return new PositionHandler(std::move(onSeek));
}

} // namespace abi

// After a successful forWindow, controls and updater are never null, and positionToken is set only
// when controls2 is.
struct MediaTransportControls::Parts
{
    Ref<abi::IControls> controls;
    Ref<abi::IControls2> controls2; // none on systems before the timeline
    Ref<abi::IDisplayUpdater> updater;
    // Valid only after add_ButtonPressed succeeded, which forWindow requires before it returns an
    // object.
    EventRegistrationToken buttonToken{};
    std::optional<EventRegistrationToken> positionToken;
};

std::unique_ptr<MediaTransportControls> MediaTransportControls::forWindow(HWND window,
                                                                          ButtonHandler onButton,
                                                                          SeekHandler onSeek,
                                                                          HRESULT *failure)
{
    HRESULT result = S_OK;
    // Records why and yields nullptr, which converts to an empty unique_ptr; the parts built so
    // far are released as their Refs are destroyed.
    const auto failed = [&](HRESULT why) {
        if (failure) {
            *failure = why;
        }
        return nullptr;
    };
    // Checked before any runtime call, so a null or destroyed window fails with E_INVALIDARG.
    if (!window || !IsWindow(window)) {
        return failed(E_INVALIDARG);
    }
    Ref<abi::ISystemMediaTransportControlsInterop> interop;
    result = activationFactory(abi::kControlsClass, abi::kInteropIid, interop);
    if (FAILED(result) || !interop) {
        // A success code with no pointer still counts as failure and is reported as E_NOINTERFACE;
        // the controls and the updater below follow the same rule.
        return failed(FAILED(result) ? result : E_NOINTERFACE);
    }
    auto parts = std::make_unique<Parts>();
    result = interop->GetForWindow(window, abi::kControlsIid, parts->controls.putVoid());
    if (FAILED(result) || !parts->controls) {
        return failed(FAILED(result) ? result : E_NOINTERFACE);
    }
    result = parts->controls->get_DisplayUpdater(parts->updater.put());
    if (FAILED(result) || !parts->updater) {
        return failed(FAILED(result) ? result : E_NOINTERFACE);
    }
    // handler adopts the new delegate's starting reference and drops it on return, so from then on
    // the delegate lives only on the references the registration holds.
    Ref<abi::IButtonHandler> handler(abi::newButtonHandler(std::move(onButton)));
    result = parts->controls->add_ButtonPressed(handler.get(), &parts->buttonToken);
    if (FAILED(result)) {
        return failed(result);
    }
    // The timeline and its seek bar, where the system has them.
    if (FAILED(parts->controls->QueryInterface(abi::kControls2Iid, parts->controls2.putVoid()))) {
        parts->controls2.reset();
    }
    // Without the second interface, onSeek is dropped and setTimeline later gives false.
    if (parts->controls2) {
        Ref<abi::IPositionHandler> seeker(abi::newPositionHandler(std::move(onSeek)));
        EventRegistrationToken token{};
        // A failed seek registration is not fatal: positionToken stays empty, so the destructor
        // skips removing it.
        if (SUCCEEDED(
                parts->controls2->add_PlaybackPositionChangeRequested(seeker.get(), &token))) {
            parts->positionToken = token;
        }
    }
    if (failure) {
        *failure = S_OK;
    }
    // The constructor is private, which make_unique cannot reach, so new is wrapped at once.
    return std::unique_ptr<MediaTransportControls>(new MediaTransportControls(std::move(parts)));
}

MediaTransportControls::MediaTransportControls(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts))
{
}

// Undoes forWindow: both delegates are unregistered first, then the display is blanked, the status
// set to Closed and the controls disabled; the HRESULTs are not checked.
MediaTransportControls::~MediaTransportControls()
{
    m_parts->controls->remove_ButtonPressed(m_parts->buttonToken);
    if (m_parts->positionToken) {
        m_parts->controls2->remove_PlaybackPositionChangeRequested(*m_parts->positionToken);
    }
    m_parts->updater->ClearAll();
    m_parts->controls->put_PlaybackStatus(abi::Closed);
    m_parts->controls->put_IsEnabled(false);
}

bool MediaTransportControls::setEnabled(bool enabled)
{
    return SUCCEEDED(m_parts->controls->put_IsEnabled(enabled));
}

// Previous is always turned off, whatever the caller asks; true only when all five setters
// succeed.
bool MediaTransportControls::setButtons(bool play, bool pause, bool stop, bool next)
{
    abi::IControls *controls = m_parts->controls.get();
    // Each is tried, so one refusal leaves the others set.
    const bool played = SUCCEEDED(controls->put_IsPlayEnabled(play));
    const bool paused = SUCCEEDED(controls->put_IsPauseEnabled(pause));
    const bool stopped = SUCCEEDED(controls->put_IsStopEnabled(stop));
    const bool nexted = SUCCEEDED(controls->put_IsNextEnabled(next));
    const bool previous = SUCCEEDED(controls->put_IsPreviousEnabled(false));
    return played && paused && stopped && nexted && previous;
}

bool MediaTransportControls::setStatus(MediaStatus status)
{
    // Closed also covers any value outside the four enumerators.
    std::int32_t value = abi::Closed;
    switch (status) {
    case MediaStatus::Closed:
        value = abi::Closed;
        break;
    case MediaStatus::Stopped:
        value = abi::Stopped;
        break;
    case MediaStatus::Playing:
        value = abi::Playing;
        break;
    case MediaStatus::Paused:
        value = abi::Paused;
        break;
    }
    return SUCCEEDED(m_parts->controls->put_PlaybackStatus(value));
}

bool MediaTransportControls::setDisplay(const std::wstring &title, const std::wstring &artist,
                                        const std::wstring &thumbnailUri)
{
    // The music display type is set before its music properties are read; any failure up to the
    // title and artist returns false before Update is called.
    abi::IDisplayUpdater *updater = m_parts->updater.get();
    if (FAILED(updater->put_Type(abi::kPlaybackTypeMusic))) {
        return false;
    }
    Ref<abi::IMusicProperties> music;
    if (FAILED(updater->get_MusicProperties(music.put())) || !music) {
        return false;
    }
    const HString titleText(title);
    const HString artistText(artist);
    if (FAILED(titleText.result()) || FAILED(artistText.result()) ||
        FAILED(music->put_Title(titleText.get())) || FAILED(music->put_Artist(artistText.get()))) {
        return false;
    }
    Ref<IInspectable> thumbnail;
    // An empty URI leaves thumbnail null, so null is what put_Thumbnail receives below.
    if (!thumbnailUri.empty()) {
        Ref<abi::IUriFactory> uris;
        Ref<abi::IStreamReferenceStatics> references;
        Ref<IInspectable> uri;
        const HString uriText(thumbnailUri);
        // A picture that cannot be had leaves the text shown without one.
        if (SUCCEEDED(uriText.result()) &&
            SUCCEEDED(activationFactory(abi::kUriClass, abi::kUriFactoryIid, uris)) && uris &&
            SUCCEEDED(uris->CreateUri(uriText.get(), uri.put())) && uri &&
            SUCCEEDED(activationFactory(abi::kStreamReferenceClass, abi::kStreamReferenceStaticsIid,
                                        references)) &&
            references) {
            if (FAILED(references->CreateFromUri(uri.get(), thumbnail.put()))) {
                thumbnail.reset();
            }
        }
    }
    // Its result does not decide the return; only Update's does.
    updater->put_Thumbnail(thumbnail.get());
    return SUCCEEDED(updater->Update());
}

bool MediaTransportControls::clearDisplay()
{
    // Update runs only if ClearAll succeeded.
    return SUCCEEDED(m_parts->updater->ClearAll()) && SUCCEEDED(m_parts->updater->Update());
}

bool MediaTransportControls::setTimeline(std::int64_t positionMs, std::int64_t lengthMs)
{
    // No second controls interface means no timeline.
    if (!m_parts->controls2) {
        return false;
    }
    // A fresh timeline object is activated by class name on each call.
    const HString className(abi::kTimelineClass);
    Ref<IInspectable> instance;
    if (FAILED(className.result()) || FAILED(RoActivateInstance(className.get(), instance.put())) ||
        !instance) {
        return false;
    }
    Ref<abi::ITimelineProperties> timeline;
    if (FAILED(instance->QueryInterface(abi::kTimelinePropertiesIid, timeline.putVoid())) ||
        !timeline) {
        return false;
    }
    // Start and minimum seek are 0 and maximum seek equals the end, so the seek bar spans the
    // whole length; the chain stops at the first failing setter, and then nothing is sent.
    const abi::TimeSpan end = ticks(lengthMs);
    const bool set = SUCCEEDED(timeline->put_StartTime(ticks(0))) &&
                     SUCCEEDED(timeline->put_EndTime(end)) &&
                     SUCCEEDED(timeline->put_MinSeekTime(ticks(0))) &&
                     SUCCEEDED(timeline->put_MaxSeekTime(end)) &&
                     SUCCEEDED(timeline->put_Position(ticks(positionMs)));
    return set && SUCCEEDED(m_parts->controls2->UpdateTimelineProperties(timeline.get()));
}

} // namespace videos::win
