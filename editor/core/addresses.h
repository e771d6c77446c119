#pragma once

// Addresses and notices the editor shows (about box, web entries, help hint, the closing line
// of the missing-files report). They are settings of the build, kept in one place: the CMake
// cache variables KESTRIN_AUTHORS_URL, KESTRIN_COMMUNITY_URL, KESTRIN_RIGHTS_NOTICE and
// KESTRIN_PDF_READER_URL.

#include <QString>

namespace kestrin {

// The authors' web site; the installed user guide (as a file address) when the build
// configures no site.
QString authorsSite();

// A community web site of the simulator's route builders.
QString communitySite();

// The rights notice of the about box.
QString rightsNotice();

// Where a PDF reader can be downloaded (the help entry's hint).
QString pdfReaderSite();

} // namespace kestrin
