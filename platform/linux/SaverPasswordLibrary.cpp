#include "platform/SaverPasswordLibrary.h"

namespace qor::platform {

namespace {

// The desktop's locker owns the password here; a screen saver never shows a dialog of its own.
class NoSaverPasswordLibrary final : public SaverPasswordLibrary {
public:
    std::unique_ptr<SaverPasswordVerifier> Load() override { return nullptr; }
    void SetScreenSaverRunning(bool) override { }
};

} // namespace

std::unique_ptr<SaverPasswordLibrary> CreateSaverPasswordLibrary()
{
    return std::make_unique<NoSaverPasswordLibrary>();
}

} // namespace qor::platform
