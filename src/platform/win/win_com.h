#pragma once

#include <objbase.h>

namespace videos::win {

// COM for the calling thread as a single-threaded apartment, for as long as this lives: the
// UI thread's system dialogs and media need it.
class ComApartment
{
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // False when the thread was already in another kind of apartment.
    bool ready() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

} // namespace videos::win
