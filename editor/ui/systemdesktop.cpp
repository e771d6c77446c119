#include "ui/systemdesktop.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace kestrin {

bool SystemDesktop::openUrl(const QUrl& url) {
    // The desktop's opener is started and not waited for, so it cannot say that a document
    // is missing: that is checked here.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace kestrin
