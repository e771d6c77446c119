// Turns the user guide's HTML source into the PDF that ships beside the program:
//   gen_ayuda ayuda.html ayuda.pdf
// A4 pages with the guide's title and the page number at the foot of each; the contents
// list (the element with id "indice") gets the page of every chapter. The PDF is written
// beside its final name and renamed into place, so a failed run leaves no half document.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <cstdio>

namespace {

constexpr double layoutDpi = 96.0; // the units of the layout: pixels of a 96 DPI page
constexpr double marginMm = 20.0;  // left, right and top
constexpr double footMm = 15.0;    // room for the foot line below the text
constexpr double mmPerInch = 25.4;

double toLayout(double mm) {
    return mm / mmPerInch * layoutDpi;
}

struct Chapter {
    QString title;
    QString anchor;
};

// The chapters: every <h2> with its anchor name, in order.
QList<Chapter> chapters(const QString& html) {
    QList<Chapter> found;
    static const QRegularExpression h2(
        QStringLiteral(R"re(<h2[^>]*>\s*<a name="([^"]+)">\s*</a>(.*?)</h2>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = h2.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString title = m.captured(2);
        title.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        found.append({title.simplified(), m.captured(1)});
    }
    return found;
}

// The page (from 0) of a block of the laid-out document: where its first line stands, as
// the layout pushes lines, not blocks, to the next page; a pushed line lands a hair above the
// page's start.
int pageOf(const QTextDocument& doc, const QTextBlock& b) {
    double top = doc.documentLayout()->blockBoundingRect(b).top();
    if (b.layout() && b.layout()->lineCount() > 0) top += b.layout()->lineAt(0).y();
    return int((top + 1.0) / doc.pageSize().height());
}

// The page (from 1) on which each anchor of the laid-out document stands.
QHash<QString, int> anchorPages(const QTextDocument& doc) {
    QHash<QString, int> pages;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                pages.insert(name, pageOf(doc, b) + 1);
    return pages;
}

// Pictures the source names that are not there: the layout would go wrong around them.
QStringList missingImages(const QString& html, const QString& folder) {
    QStringList missing;
    static const QRegularExpression img(QStringLiteral(R"re(<img[^>]*\ssrc="([^"]+)")re"));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name)) missing.append(name);
    }
    return missing;
}

QString contentsList(const QList<Chapter>& list, const QHash<QString, int>& pages) {
    QString rows;
    for (const Chapter& c : list)
        rows += QStringLiteral("<tr><td width=\"92%\"><a href=\"#%1\">%2</a></td>"
                               "<td align=\"right\">%3</td></tr>")
                    .arg(c.anchor, c.title.toHtmlEscaped(),
                         pages.contains(c.anchor) ? QString::number(pages[c.anchor])
                                                  : QStringLiteral("?"));
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">") + rows +
           QStringLiteral("</table>");
}

// A heading left alone at the foot of a page moves to the next one, with its text.
void keepHeadingsWithText(QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        if (b.blockFormat().headingLevel() == 0 || !next.isValid() ||
            pageOf(doc, b) == pageOf(doc, next))
            continue;
        QTextBlockFormat format = b.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(format); // lays out again from here
    }
}

void layOut(QTextDocument& doc, const QString& html, const QUrl& base, const QSizeF& page) {
    doc.clear();
    doc.setBaseUrl(base);
    doc.setPageSize(page);
    doc.setHtml(html);
    doc.documentLayout()->documentSize(); // lays out every page now
    keepHeadingsWithText(doc);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_ayuda GUIDE.html OUT.pdf\n");
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gen_ayuda: %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());
    const QString folder = QFileInfo(source).absolutePath();
    if (const QStringList missing = missingImages(html, folder); !missing.isEmpty()) {
        std::fprintf(stderr, "gen_ayuda: missing pictures: %s\n", qPrintable(missing.join(u' ')));
        return 1;
    }
    const QUrl base = QUrl::fromLocalFile(folder + QLatin1Char('/'));

    const QSizeF a4(toLayout(210.0), toLayout(297.0));
    const QSizeF page(a4.width() - 2 * toLayout(marginMm),
                      a4.height() - toLayout(marginMm) - toLayout(marginMm + footMm));

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: text copied from the guide ("fi", "fl") must read as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);

    // The contents list holds page numbers, which can move the pages after it; a few passes
    // settle it.
    const QList<Chapter> list = chapters(html);
    const QString placeholder = QStringLiteral("<div id=\"indice\"></div>");
    QHash<QString, int> pages;
    for (int pass = 0; pass < 3; ++pass) {
        QString filled = html;
        filled.replace(placeholder, contentsList(list, pages));
        layOut(doc, filled, base, page);
        const QHash<QString, int> found = anchorPages(doc);
        if (found == pages) break;
        pages = found;
    }

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "gen_ayuda: %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Kestrin"));

    QPainter painter(&writer);
    const double scale = writer.resolution() / layoutDpi;
    painter.scale(scale, scale);
    const int pageCount = doc.pageCount();
    QFont footFont = font;
    footFont.setPixelSize(11); // layout pixels: 8 points
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0) writer.newPage();
        painter.save();
        painter.translate(toLayout(marginMm), toLayout(marginMm) - i * page.height());
        const QRectF visible(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(visible);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        const QRectF foot(toLayout(marginMm), a4.height() - toLayout(marginMm + footMm / 2),
                          page.width(), toLayout(footMm / 2));
        painter.setFont(footFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawLine(foot.topLeft(), foot.topRight());
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 / %2").arg(i + 1).arg(pageCount));
    }
    if (!painter.end() || !out.commit()) {
        std::fprintf(stderr, "gen_ayuda: %s: could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}
