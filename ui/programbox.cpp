/*
 * Connects an editable program-name combo box to two callbacks and keeps its list and edit text in
 * step with the program data. Typing loads a program only when DM1 maps the text to a stored name.
 * Refilling or renaming keeps the user's text where it can.
 */
#include "programbox.h"

#include "dm.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void ConnectProgramBox(QComboBox *box, std::function<QString()> shown, std::function<void(const QString &)> load)
{
    QLineEdit *edit = box->lineEdit();
    // Picking an entry loads it, even the one the box already names.
    QObject::connect(box, &QComboBox::activated, box, [box, load](int index) { load(box->itemText(index)); });
    QObject::connect(edit, &QLineEdit::returnPressed, box, [box, shown, load] {
        if (!sameName(box->currentText(), shown()))
            load(box->currentText());
    });
    QObject::connect(edit, &QLineEdit::textEdited, box, [shown, load](const QString &text) {
        if (!DM1 || sameName(text, shown()))
            return;
        // The stored spelling is loaded, not the typed one. Text that matches no stored name gives
        // an empty optional and loads nothing, so half-typed names stay in the box.
        if (const std::optional<QString> stored = DM1->StoredProgramName(text))
            load(*stored);
    });
}

void ShowProgramName(QComboBox *box, const QString &name)
{
    if (sameName(box->currentText(), name))
        return;
    box->setCurrentIndex(box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (box->currentText() != name)
        box->setEditText(name);
}

void SetProgramNames(QComboBox *box, const QStringList &names)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    if (items == names)
        return;
    const QString text = box->currentText();
    // clear() empties the edit part too, so the text and the cursor are saved first and put back
    // after the refill.
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (box->currentText() != text)
        box->setEditText(text);
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);
}
