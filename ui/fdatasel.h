#pragma once

#include "selectorwindow.h"

class QComboBox;
class QFrame;
class TDataGrid;

// The data selector window, created hidden at start-up: every company and
// program value of AppConfig, one per row under its heading, as it was at the
// last refresh. The cell that becomes current is copied to the clipboard;
// the drop-down chooses the current program of the whole program and
// always follows it.
class TfrmData final : public TSelectorWindow
{
    Q_OBJECT

public:
    TfrmData();
    ~TfrmData() override;

    QFrame *Bevel1 = nullptr;
    QComboBox *cboProgramName = nullptr;
    TDataGrid *StringGrid1 = nullptr;

    // The program rows, the list of program names (the text in the
    // drop-down's edit part stays) and the company rows, in this order.
    void RefreshData();
    // Rows 0 to 11 from AppConfig.
    void LoadCompanyData();
    // Rows 13 to 41 from AppConfig.
    void LoadProgramData();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormResize();
    // The user chose a program in the drop-down: it becomes current.
    void cboProgramNameChange(const QString &name);
    // Another program became current (here or in another window), or the
    // current one was saved: the drop-down, the list and the rows show it.
    void followCurrentProgram();
    void StringGrid1SelectCell(int ACol, int ARow);
    void loadRows(int first, int last);
};

// The data selector; set from the moment it is allocated.
extern TfrmData *frmData;
