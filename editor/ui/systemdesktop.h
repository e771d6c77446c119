#pragma once

// The desktop the user sees: QDesktopServices.

#include "core/desktopservices.h"

namespace kestrin {

class SystemDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace kestrin
