/*
 * Binary declarations of the Windows Runtime media transport controls: their interface ids,
 * runtime class names, enum values and vtables, for code that calls them through raw interface
 * pointers. GetForWindow on the interop interface yields IControls for a window. Its display
 * updater holds the music properties and the thumbnail, IControls2 takes a timeline and registers
 * the seek event, and the argument interfaces carry what a press or a seek request reports. Button
 * and seek events come back through the two delegate interfaces, whose implementations the two
 * functions at the end create.
 */
#pragma once

// The few Windows Runtime interfaces the media controls use, declared by hand: mingw-w64's
// headers do not carry them. Only win_media_controls.cpp and the Windows layer's test include
// this. Each interface lists its methods in the order of the Windows SDK's windows.media.h
// (the vtable is matched by position, not by name), after IInspectable's three.
#include "platform/win/win_media_controls.h"

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>
#include <windows.h>

#include <cstdint>
#include <functional>

namespace videos::win::abi {

// {ddb0472d-c911-4a1f-86d9-dc3d71a95f5a}
inline constexpr GUID kInteropIid = {
    0xddb0472d, 0xc911, 0x4a1f, {0x86, 0xd9, 0xdc, 0x3d, 0x71, 0xa9, 0x5f, 0x5a}};
// {99fa3ff4-1742-42a6-902e-087d41f965ec}
inline constexpr GUID kControlsIid = {
    0x99fa3ff4, 0x1742, 0x42a6, {0x90, 0x2e, 0x08, 0x7d, 0x41, 0xf9, 0x65, 0xec}};
// {ea98d2f6-7f3c-4af2-a586-72889808efb1}
inline constexpr GUID kControls2Iid = {
    0xea98d2f6, 0x7f3c, 0x4af2, {0xa5, 0x86, 0x72, 0x88, 0x98, 0x08, 0xef, 0xb1}};
// {8abbc53e-fa55-4ecf-ad8e-c984e5dd1550}
inline constexpr GUID kDisplayUpdaterIid = {
    0x8abbc53e, 0xfa55, 0x4ecf, {0xad, 0x8e, 0xc9, 0x84, 0xe5, 0xdd, 0x15, 0x50}};
// {6bbf0c59-d0a0-4d26-92a0-f978e1d18e7b}
inline constexpr GUID kMusicPropertiesIid = {
    0x6bbf0c59, 0xd0a0, 0x4d26, {0x92, 0xa0, 0xf9, 0x78, 0xe1, 0xd1, 0x8e, 0x7b}};
// {b7f47116-a56f-4dc8-9e11-92031f4a87c2}
inline constexpr GUID kButtonPressedArgsIid = {
    0xb7f47116, 0xa56f, 0x4dc8, {0x9e, 0x11, 0x92, 0x03, 0x1f, 0x4a, 0x87, 0xc2}};
// {5125316a-c3a2-475b-8507-93534dc88f15}
inline constexpr GUID kTimelinePropertiesIid = {
    0x5125316a, 0xc3a2, 0x475b, {0x85, 0x07, 0x93, 0x53, 0x4d, 0xc8, 0x8f, 0x15}};
// {44a9796f-723e-4fdf-a218-033e75b0c084}
inline constexpr GUID kUriFactoryIid = {
    0x44a9796f, 0x723e, 0x4fdf, {0xa2, 0x18, 0x03, 0x3e, 0x75, 0xb0, 0xc0, 0x84}};
// {857309dc-3fbf-4e7d-986f-ef3b1a07a964}
inline constexpr GUID kStreamReferenceStaticsIid = {
    0x857309dc, 0x3fbf, 0x4e7d, {0x98, 0x6f, 0xef, 0x3b, 0x1a, 0x07, 0xa9, 0x64}};
// TypedEventHandler<SystemMediaTransportControls, SystemMediaTransportControlsButtonPressed-
// EventArgs>: the parameterized interface's id, derived from the two types' signatures.
// {0557e996-7b23-5bae-aa81-ea0d671143a4}
inline constexpr GUID kButtonHandlerIid = {
    0x0557e996, 0x7b23, 0x5bae, {0xaa, 0x81, 0xea, 0x0d, 0x67, 0x11, 0x43, 0xa4}};
// {b4493f88-eb28-4961-9c14-335e44f3e125}
inline constexpr GUID kPositionRequestArgsIid = {
    0xb4493f88, 0xeb28, 0x4961, {0x9c, 0x14, 0x33, 0x5e, 0x44, 0xf3, 0xe1, 0x25}};
// TypedEventHandler<SystemMediaTransportControls, PlaybackPositionChangeRequestedEventArgs>,
// derived the same way. {44e34f15-bdc0-50a7-ace4-39e91fb753f1}
inline constexpr GUID kPositionHandlerIid = {
    0x44e34f15, 0xbdc0, 0x50a7, {0xac, 0xe4, 0x39, 0xe9, 0x1f, 0xb7, 0x53, 0xf1}};
// IAgileObject: the handlers are called from any thread.
inline constexpr GUID kAgileObjectIid = {
    0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// Runtime class names, by which the Windows Runtime finds a class's activation factory; a misspelt
// name still compiles and fails only when the lookup runs.
inline constexpr wchar_t kControlsClass[] = L"Windows.Media.SystemMediaTransportControls";
inline constexpr wchar_t kTimelineClass[] =
    L"Windows.Media.SystemMediaTransportControlsTimelineProperties";
inline constexpr wchar_t kUriClass[] = L"Windows.Foundation.Uri";
inline constexpr wchar_t kStreamReferenceClass[] =
    L"Windows.Storage.Streams.RandomAccessStreamReference";

// Windows.Media.MediaPlaybackStatus
enum PlaybackStatus : std::int32_t {
    // These values cross the ABI as a plain int32 through put_PlaybackStatus and
    // get_PlaybackStatus, so each must equal the system's number, not merely keep its place in the
    // order.
    Closed = 0,
    Changing = 1,
    Stopped = 2,
    Playing = 3,
    Paused = 4
};
// Windows.Media.MediaPlaybackType
inline constexpr std::int32_t kPlaybackTypeMusic = 1;
// Windows.Media.SystemMediaTransportControlsButton
enum Button : std::int32_t {
    // get_Button reports the pressed button as a raw int32 that is compared with these values, so
    // every number must match the system's enumeration, including Record, FastForward and Rewind.
    ButtonPlay = 0,
    ButtonPause = 1,
    ButtonStop = 2,
    ButtonRecord = 3,
    ButtonFastForward = 4,
    ButtonRewind = 5,
    ButtonNext = 6,
    ButtonPrevious = 7,
};

// Windows.Foundation.TimeSpan: 100 ns ticks.
struct TimeSpan
{
    // A signed count of 100 ns ticks: one second is 10,000,000 ticks, so 2,500 ms is 25,000,000
    // ticks, and a tick count turns into milliseconds by dividing by 10,000.
    std::int64_t duration;
};

// Forward declarations let IControls and IControls2 name the updater, timeline and handler
// interfaces before those are defined further down.
struct IButtonPressedArgs;
struct IButtonHandler;
struct IPositionHandler;
struct IDisplayUpdater;
struct ITimelineProperties;

// One method after IInspectable's three: GetForWindow fills `controls` with the interface `iid`
// names, and on success that pointer holds a reference the caller must Release.
struct ISystemMediaTransportControlsInterop : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE GetForWindow(HWND window, REFIID iid, void **controls) = 0;
};

// Every property slot is declared, used or not, because leaving one out would shift each later
// method onto the wrong function; each add_ event method gives a token that the matching remove_
// needs.
struct IControls : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(std::int32_t *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PlaybackStatus(std::int32_t value) = 0;
    // As with all COM out parameters, the updater comes back with a reference the caller owns and
    // must Release.
    virtual HRESULT STDMETHODCALLTYPE get_DisplayUpdater(IDisplayUpdater **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SoundLevel(std::int32_t *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPlayEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStopEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPauseEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRecordEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsFastForwardEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRewindEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPreviousEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsNextEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelUpEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelDownEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ButtonPressed(IButtonHandler *handler,
                                                        EventRegistrationToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ButtonPressed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PropertyChanged(IUnknown *handler,
                                                          EventRegistrationToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PropertyChanged(EventRegistrationToken token) = 0;
};

// Declaring only a leading run of methods is enough: the vtable is read by offset, so every
// declared method keeps its slot as long as none before it is left out.
struct IControls2 : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_AutoRepeatMode(std::int32_t *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AutoRepeatMode(std::int32_t value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ShuffleEnabled(boolean *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ShuffleEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackRate(double *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PlaybackRate(double value) = 0;
    // Takes the start, end, seek limits and position set on an ITimelineProperties object
    // together, in one call.
    virtual HRESULT STDMETHODCALLTYPE UpdateTimelineProperties(ITimelineProperties *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PlaybackPositionChangeRequested(
        IPositionHandler *handler, EventRegistrationToken *token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_PlaybackPositionChangeRequested(EventRegistrationToken token) = 0;
    // The rate, shuffle and repeat requests follow; not used.
};

// All five values are TimeSpans in 100 ns ticks; a 90-minute end time, for example, is 5,400 s ×
// 10,000,000 = 54,000,000,000 ticks, well within int64.
struct ITimelineProperties : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_StartTime(TimeSpan *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StartTime(TimeSpan value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EndTime(TimeSpan *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_EndTime(TimeSpan value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MinSeekTime(TimeSpan *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MinSeekTime(TimeSpan value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MaxSeekTime(TimeSpan *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MaxSeekTime(TimeSpan value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Position(TimeSpan *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Position(TimeSpan value) = 0;
};

// Only the first six slots, for title, album artist and artist, are declared; as with IControls2,
// the trailing ones may be left out.
struct IMusicProperties : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AlbumArtist(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Artist(HSTRING value) = 0;
};

// put_Type takes a MediaPlaybackType as int32, such as kPlaybackTypeMusic; Update applies what was
// set, and ClearAll empties it.
struct IDisplayUpdater : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE get_Type(std::int32_t *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(std::int32_t value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AppMediaId(HSTRING *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AppMediaId(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IInspectable **value) = 0;
    // Takes the object that IStreamReferenceStatics creates, typed only as IInspectable because
    // its own interface is not declared here.
    virtual HRESULT STDMETHODCALLTYPE put_Thumbnail(IInspectable *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MusicProperties(IMusicProperties **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoProperties(IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ImageProperties(IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyFromFileAsync(std::int32_t type, IInspectable *file,
                                                        IInspectable **operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
};

struct IButtonPressedArgs : IInspectable
{
    // Fills `value` with a Button value; this is the argument the ButtonPressed delegate's Invoke
    // receives.
    virtual HRESULT STDMETHODCALLTYPE get_Button(std::int32_t *value) = 0;
};

struct IPositionRequestArgs : IInspectable
{
    // The requested position as a TimeSpan; 25,000,000 ticks reach newPositionHandler's callback
    // as 2,500 ms.
    virtual HRESULT STDMETHODCALLTYPE get_RequestedPlaybackPosition(TimeSpan *value) = 0;
};

// Delegates: IUnknown and Invoke, no IInspectable.
struct IButtonHandler : IUnknown
{
    // With only IUnknown below it, Invoke is the fourth slot, right after QueryInterface, AddRef
    // and Release; the sender is the IControls the handler was added to.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IControls *sender, IButtonPressedArgs *args) = 0;
};

struct IPositionHandler : IUnknown
{
    // Same layout as IButtonHandler; the sender arrives typed as IControls even though the handler
    // is registered through IControls2.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IControls *sender, IPositionRequestArgs *args) = 0;
};

struct IUriFactory : IInspectable
{
    // CreateUri parses `uri` and returns the Uri as IInspectable, the form in which CreateFromUri
    // below takes it.
    virtual HRESULT STDMETHODCALLTYPE CreateUri(HSTRING uri, IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateWithRelativeUri(HSTRING base, HSTRING relative,
                                                            IInspectable **value) = 0;
};

// Factory methods of the stream reference class; CreateFromUri turns a Uri into a reference, which
// put_Thumbnail can then take.
struct IStreamReferenceStatics : IInspectable
{
    virtual HRESULT STDMETHODCALLTYPE CreateFromFile(IInspectable *file, IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromUri(IInspectable *uri, IInspectable **value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromStream(IInspectable *stream,
                                                       IInspectable **value) = 0;
};

// The ButtonPressed handler the controls register: maps the pressed button and calls
// `onButton` on the thread the system raises the event on. Returned with one reference.
IButtonHandler *newButtonHandler(std::function<void(MediaButton)> onButton);
// The handler of the seek bar: `onSeek` gets the requested position in milliseconds, never
// below zero. Returned with one reference.
IPositionHandler *newPositionHandler(std::function<void(std::int64_t)> onSeek);

} // namespace videos::win::abi
