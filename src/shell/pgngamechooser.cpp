/*
 * Lists the games of a PGN file in a table and returns the one picked, with whether the board is
 * to be turned. The constructor fills the rows, measures the columns and derives the window width
 * from their total. choose() then runs the dialog and works out the game number from the position
 * of the current row, so the rows must stay in the order of the listing.
 */
#include "shell/pgngamechooser.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/centerwindow.h"

namespace varnel {

namespace {

QString textOf(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

PgnGameChooser::PgnGameChooser(const PgnFileListing& listing, bool flipped, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPgnGames"));
    setWindowTitle(QStringLiteral("Import PGN"));
    auto* layout = new QVBoxLayout(this);

    QString intro = listing.games.size() == 1
                        ? QStringLiteral("The file holds one game.")
                        : QStringLiteral("The file holds %1 games. Choose one to import.")
                              .arg(listing.games.size());
    // Replaces the sentence chosen above. The one argument fills both places: 500 listed games
    // give "more than 500 games; the first 500 are listed".
    if (listing.more) {
        intro = QStringLiteral("The file holds more than %1 games; the first %1 are listed.")
                    .arg(listing.games.size());
    }
    layout->addWidget(new QLabel(intro, this));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstGames"));
    m_list->setAccessibleName(QStringLiteral("Games"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("White"),
                             QStringLiteral("Black"), QStringLiteral("Event"),
                             QStringLiteral("Date"), QStringLiteral("Result"),
                             QStringLiteral("Half-moves")});
    const int columns = m_list->columnCount();
    // Each column as wide as its widest text in any row (a view sizing to its contents measures
    // only the rows in sight, and cuts a long name further down), up to a bound; a text cut by
    // the bound is whole in its tooltip.
    const QFontMetrics metrics(m_list->font());
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    const int widest = 36 * metrics.averageCharWidth();
    QList<int> widths;
    // The widths start from the headings, measured in the header's own font, so a column of short
    // values such as "Half-moves" still shows its title.
    for (int c = 0; c < columns; ++c) {
        widths.append(QFontMetrics(m_list->header()->font())
                          .horizontalAdvance(m_list->headerItem()->text(c)) +
                      padding);
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(listing.games.size()));
    for (const PgnGameSummary& game : listing.games) {
        auto* row = new QTreeWidgetItem(
            QStringList{QString::number(game.number), textOf(game.white), textOf(game.black),
                        textOf(game.event), textOf(game.date), textOf(game.result),
                        QString::number(game.halfMoves)});
        for (int c = 0; c < columns; ++c) {
            // With a bound of 252 and a padding of 24, a text 300 wide needs 324: it gets a
            // tooltip and its column stops at 252. A text 100 wide asks for 124 and gets no
            // tooltip.
            const int width = metrics.horizontalAdvance(row->text(c)) + padding;
            if (width > widest) {
                row->setToolTip(c, row->text(c));
            }
            widths[c] = std::max(widths[c], std::min(width, widest));
        }
        rows.append(row);
    }
    // The rows have no parent until this call, which hands their ownership to the tree.
    m_list->addTopLevelItems(rows);
    // The first game starts out chosen, so Import works at once. An empty listing leaves no
    // current row, and choose() then returns nothing.
    if (!rows.isEmpty()) {
        m_list->setCurrentItem(rows.front());
    }
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would take up the spare width and override the width measured for
    // it.
    m_list->header()->setStretchLastSection(false);
    m_list->setTextElideMode(Qt::ElideRight);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        m_list->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    layout->addWidget(m_list);

    m_flipped = new QCheckBox(QStringLiteral("&Black at the bottom (the board turned)"), this);
    m_flipped->setObjectName(QStringLiteral("chkFlipped"));
    m_flipped->setChecked(flipped);
    layout->addWidget(m_flipped);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Import"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Wide enough for every column, within the screen; a narrower screen scrolls the list.
    const int frame = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() +
                      layout->contentsMargins().left() + layout->contentsMargins().right();
    // Columns of 900 and a frame of 40 ask for 940; a screen 1000 wide then limits the window to
    // 900. The limit comes after the minimum, so on a small screen the window can be narrower than
    // 640.
    int width = std::max(640, total + frame);
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    }
    resize(width, 360);
}

std::optional<PgnGameChoice> PgnGameChooser::choose() {
    centerWindow(this);
    if (exec() != QDialog::Accepted || m_list->currentItem() == nullptr) {
        return std::nullopt;
    }
    PgnGameChoice choice;
    // Counted from 1: the third row has index 2 and gives game 3. The number shown in the first
    // column is not read back.
    choice.number =
        static_cast<std::size_t>(m_list->indexOfTopLevelItem(m_list->currentItem())) + 1;
    choice.flipped = m_flipped->isChecked();
    return choice;
}

}  // namespace varnel
