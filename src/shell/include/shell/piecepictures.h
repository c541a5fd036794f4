// The program's pictures, drawn from the vector art bundled as ":/art/<name>.svg" at the size and
// pixel density they are shown at, so that they stay sharp on high-density screens. Qt's SVG
// image plugin draws them; it is loaded with the first picture drawn. The names
// are wk wq wr wb wn wp bk bq br bb bn bp (the pieces), board, icon, open, mail, options, exit
// and switch.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

namespace varnel {

// Makes the bundled pictures and help pages available under ":/art" and ":/help". Every function
// here calls it; a caller that opens ":/art/..." paths itself calls it once first. Idempotent.
void initArtResources();

// Every picture name, pieces first (White king to Black pawn), then the others.
const QStringList& artNames();

// ":/art/board.svg" for "board".
QString artPath(const QString& name);

// The art name of a piece letter: "wk" for "K", "bp" for "p"; "" for "" or any text that is not
// one of the twelve piece letters.
QString pieceArtName(const std::string& letter);

// The picture `name` in a pixmap of size logical pixels at ratio device pixels per logical
// pixel, transparent wherever the art draws nothing. With KeepAspectRatio the art is fitted
// centred inside size; with IgnoreAspectRatio it is stretched to fill it (the board). Drawn once
// per name, size, ratio and mode, then taken from the pixmap cache. A null pixmap for an unknown
// name, an art file that does not load, an empty size or a ratio that is not positive.
QPixmap artPixmap(const QString& name, QSize size, qreal ratio = 1.0,
                  Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

// The picture of a piece letter, size by size logical pixels; null for "" and non-letters.
QPixmap piecePixmap(const std::string& letter, int size, qreal ratio = 1.0);

// Icons that draw the art at whatever size and density a button or title bar asks for, when
// they are first shown; a null icon for an unknown name or letter.
QIcon artIcon(const QString& name);
QIcon pieceIcon(const std::string& letter);

}  // namespace varnel
