// Every dialog template, built as the dialogs build it, at the dialog font.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "res/Dialogs.h"
#include "ui/DialogBuilder.h"

using namespace quarn;

namespace {

// Builds every dialog template into a bare widget with BuildDialog and checks the labels that
// result: each must lie inside the returned size, have room for its text at the actual font, and
// have a buddy if it shows a mnemonic. The second test ties two such labels to the exact control
// their mnemonic should reach.
TEST(Templates, NoTextIsClippedAndEveryMnemonicReachesAControl)
{
    for (const res::CDlgTemplate& tmpl : res::DialogTemplates()) {
        QWidget host;
        const QSize size = BuildDialog(tmpl, &host);
        // Direct children only, so labels inside compound controls are not measured against the
        // dialog's size.
        for (QLabel* label : host.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QString text = label->text();
            if (text.isEmpty())
                continue;
            const std::string where = std::to_string(tmpl.id) + " " + text.toStdString();
            const QRect r = label->geometry();
            EXPECT_TRUE(QRect(QPoint(), size).contains(r)) << where;
            const QFontMetrics fm(label->font());
            if (label->wordWrap()) {
                // Wrapped text is judged by the height it needs at the label's width, with two
                // pixels of tolerance.
                EXPECT_LE(label->heightForWidth(r.width()), r.height() + 2) << where;
            } else {
                QString shown = text;
                // With a buddy the ampersand is not drawn but underlines the next letter, so it
                // must not add to the width. Without one, QLabel draws it.
                if (label->buddy())
                    shown.remove('&');
                // horizontalAdvance measures a single line, so a text with line breaks is split
                // first.
                for (const QString& line : shown.split('\n'))
                    EXPECT_LE(fm.horizontalAdvance(line), r.width()) << where;
            }
            if (text.contains(QLatin1String("(&"))) {
                EXPECT_NE(label->buddy(), nullptr) << where;
            }
        }
    }
}

TEST(Templates, BuddiesAreTheNextControlThatTakesTheFocus)
{
    QWidget options;
    BuildDialog(*res::FindDialogTemplate(res::IDD_OPTION), &options);
    QWidget assoc;
    BuildDialog(*res::FindDialogTemplate(res::IDD_SHEET_ASSOC), &assoc);
    for (auto [host, text, id] : {std::tuple{&options, "バッファサイズ(&B):", 1009},
                                  std::tuple{&assoc, "表示するアイコン(&I):", 1028}}) {
        QLabel* found = nullptr;
        for (QLabel* l : host->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(text))
                found = l;
        // The label is looked up by its full text, ampersand included; a changed string ends the
        // test here, before the null pointer is used.
        ASSERT_NE(found, nullptr) << text;
        EXPECT_EQ(found->buddy(), DialogItem(host, id)) << text;
    }
}

}  // namespace
