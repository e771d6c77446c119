#pragma once

// Opening a document or a web address with the desktop's default program (the user guide,
// the web entries). The windows receive one, so the GUI suites can see what would have been
// opened and play a desktop that fails.

#include <QUrl>

namespace kestrin {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // True when the desktop took the address. A local file that does not exist is a failure.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace kestrin
