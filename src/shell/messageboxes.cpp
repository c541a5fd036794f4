/*
 * Modal message boxes under one shared title: a save question whose buttons map to SaveAnswer, and
 * warnings and notices with a single OK.
 */
#include "shell/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace varnel {

namespace {

const QString BoxTitle = QStringLiteral("Varnel");

}  // namespace

SaveAnswer askSaveQuestion(QWidget* parent, const std::string& question) {
    QMessageBox box(QMessageBox::Question, BoxTitle, QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as Cancel, not as No, so dismissing the question does not
    // discard anything by itself; the default branch below turns it into SaveAnswer::Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

void showWarningBox(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, BoxTitle, QString::fromStdString(text), QMessageBox::Ok,
                    parent);
    box.exec();
}

void showInformationBox(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, BoxTitle, QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.exec();
}

void MessageBoxWarning::showWarning(const std::string& text) {
    // activeWindow() is null while no window of the application is active; the box then simply has
    // no parent.
    showWarningBox(QApplication::activeWindow(), text);
}

}  // namespace varnel
