#include "fdatasel.h"

#include "config.h"
#include "datagrid.h"
#include "datarows.h"
#include "dm.h"
#include "programbox.h"
#include "translatemsg.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QShowEvent>

TfrmData *frmData = nullptr;

namespace {

// The strip that holds the drop-down is never lower than this.
constexpr int StripHeight = 25;
constexpr int ComboHeight = 24;
constexpr int GridFontPixels = 10;

} // namespace

TfrmData::TfrmData()
    : TSelectorWindow(QStringLiteral("frmData"), QStringLiteral("Data selector"), QRect(413, 136, 259, 555),
                      &TConfig::DataSelectorHeight)
{
    frmData = this;

    Bevel1 = new QFrame(body());
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    cboProgramName = new QComboBox(Bevel1);
    cboProgramName->setObjectName(QStringLiteral("cboProgramName"));
    cboProgramName->setEditable(true);
    // Typed text is taken as it is: no completion, nothing added to the list.
    cboProgramName->setCompleter(nullptr);
    cboProgramName->setInsertPolicy(QComboBox::NoInsert);
    if (AppConfig)
        cboProgramName->setEditText(AppConfig->ProgramName);
    ConnectProgramBox(
        cboProgramName, [] { return DM1 ? DM1->CurrentProgram() : QString(); },
        [this](const QString &name) { cboProgramNameChange(name); });
    // The drop-down and the rows show the current program whichever window
    // chose it.
    if (DM1)
        connect(DM1, &TDM1::currentProgramChanged, this, &TfrmData::followCurrentProgram);

    StringGrid1 = new TDataGrid(DataRowCount, body());
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    QFont small = StringGrid1->font();
    small.setPixelSize(GridFontPixels);
    StringGrid1->setFont(small);
    connect(StringGrid1, &TDataGrid::cellSelected, this, &TfrmData::StringGrid1SelectCell);
    // The keys move through the values when the window comes up; in the
    // drop-down they would switch the program.
    StringGrid1->setFocus();

    body()->installEventFilter(this);
    FormCreate();
}

TfrmData::~TfrmData()
{
    // The drop-down losing focus as the window goes must not load a program
    // (the settings may be gone by then).
    cboProgramName->disconnect();
    cboProgramName->lineEdit()->disconnect();
    if (frmData == this)
        frmData = nullptr;
}

void TfrmData::FormCreate()
{
    applyLanguage();
    for (int row = 0; row < DataRowCount; ++row) {
        if (row != DataSeparatorRow)
            StringGrid1->setHeading(row, TranslateMsg(DataRowHeading(row)));
    }
    FormResize();
}

void TfrmData::showEvent(QShowEvent *event)
{
    TSelectorWindow::showEvent(event);
    // Shown by the program, not merely brought back by the window system.
    if (!event->spontaneous())
        RefreshData();
}

bool TfrmData::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body() && event->type() == QEvent::Resize)
        FormResize();
    return TSelectorWindow::eventFilter(watched, event);
}

void TfrmData::FormResize()
{
    const int width = body()->width();
    const int comboHeight = qMax(ComboHeight, cboProgramName->sizeHint().height());
    const int stripHeight = qMax(StripHeight, comboHeight + 2);
    Bevel1->setGeometry(0, 0, width, stripHeight);
    cboProgramName->setGeometry(1, 1, qMax(0, width - 2), comboHeight);
    // The grid overlaps the strip's lower edge by one pixel; the grid keeps
    // its value column as wide as the rest of its width.
    const int top = stripHeight - 1;
    StringGrid1->setGeometry(0, top, width, qMax(0, body()->height() - top));
}

void TfrmData::RefreshData()
{
    LoadProgramData();
    if (DM1) {
        QStringList names;
        DM1->LoadPrograms(names);
        SetProgramNames(cboProgramName, names);
    }
    LoadCompanyData();
}

void TfrmData::loadRows(int first, int last)
{
    if (!AppConfig)
        return;
    for (int row = first; row <= last; ++row)
        StringGrid1->setValue(row, DataRowValue(*AppConfig, row));
}

void TfrmData::LoadCompanyData()
{
    loadRows(0, DataSeparatorRow - 1);
}

void TfrmData::LoadProgramData()
{
    loadRows(FirstProgramRow, DataRowCount - 1);
}

void TfrmData::cboProgramNameChange(const QString &name)
{
    if (DM1)
        DM1->LoadProgram(name);
}

void TfrmData::followCurrentProgram()
{
    if (AppConfig)
        ShowProgramName(cboProgramName, AppConfig->ProgramName);
    RefreshData();
}

void TfrmData::StringGrid1SelectCell(int ACol, int ARow)
{
    if (ACol != TDataGrid::ValueColumn)
        return;
    QGuiApplication::clipboard()->setText(StringGrid1->value(ARow));
    CaptionStrip->showNotice(TranslateSentence(QStringLiteral("Copied: %1"), [] {
                                 return TranslateMsg(QStringLiteral("Copied:")) + QStringLiteral(" %1");
                             }).arg(StringGrid1->heading(ARow)).trimmed());
}
