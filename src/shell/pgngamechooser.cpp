#include "shell/pgngamechooser.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(listing.games.size()));
    for (const PgnGameSummary& game : listing.games) {
        rows.append(new QTreeWidgetItem(
            QStringList{QString::number(game.number), textOf(game.white), textOf(game.black),
                        textOf(game.event), textOf(game.date), textOf(game.result),
                        QString::number(game.halfMoves)}));
    }
    m_list->addTopLevelItems(rows);
    if (!rows.isEmpty()) {
        m_list->setCurrentItem(rows.front());
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
    resize(640, 360);
}

std::optional<PgnGameChoice> PgnGameChooser::choose() {
    centerWindow(this);
    if (exec() != QDialog::Accepted || m_list->currentItem() == nullptr) {
        return std::nullopt;
    }
    PgnGameChoice choice;
    choice.number =
        static_cast<std::size_t>(m_list->indexOfTopLevelItem(m_list->currentItem())) + 1;
    choice.flipped = m_flipped->isChecked();
    return choice;
}

}  // namespace varnel
