/*
 * Returns the build's configured addresses and notices as strings; only the authors' site has a
 * fallback when its setting is empty.
 */
#include "core/addresses.h"

#include "core/programfolder.h"

#include <QUrl>

namespace kestrin {

QString authorsSite() {
    const QString configured = QStringLiteral(KESTRIN_AUTHORS_URL);
    // An empty build setting means no site; the installed user guide's file address is used
    // instead.
    if (!configured.isEmpty()) return configured;
    return QUrl::fromLocalFile(dataFile(QStringLiteral("ayuda.pdf"))).toString();
}

QString communitySite() {
    return QStringLiteral(KESTRIN_COMMUNITY_URL);
}

QString rightsNotice() {
    return QStringLiteral(KESTRIN_RIGHTS_NOTICE);
}

QString pdfReaderSite() {
    return QStringLiteral(KESTRIN_PDF_READER_URL);
}

} // namespace kestrin
