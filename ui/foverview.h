#pragma once

#include "overview.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class TDM1;
class TLanguage;
class TStatusChart;
class TStatusTableModel;

// The submission overview (View > Submission overview): where the current
// program stands on the live sites. The first page holds the counts, the
// chart of the weeks and a table of every live site, sortable and filtered
// by status; a double click on a site opens its submit page as the site
// selector's Submit does. The second page counts every program. The
// drop-down follows the data module's current program and changes it.
// File > Export writes the table as CSV, or counts, chart and table as one
// HTML page. The window is not modal; it follows every edit of the status.
class TfrmOverview final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmOverview(QWidget *parent = nullptr);
    ~TfrmOverview() override;

    TLanguage *Language1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QComboBox *cboProgram = nullptr;
    QComboBox *cboFilter = nullptr;
    TStatusChart *Chart1 = nullptr;
    QTableView *grdSites = nullptr;
    QTableWidget *grdPrograms = nullptr;
    QAction *ExportCsv1 = nullptr;
    QAction *ExportHtml1 = nullptr;

    // The counts as shown, by label object name (lblLive, lblPad, ...).
    QString countText(const char *name) const;
    const QList<TSiteStatusRow> &rows() const { return m_rows; }
    const TStatusCounts &counts() const { return m_counts; }

    // Reads the current program's status again (the window does so by
    // itself after every change; tests and the benchmark call it at once).
    void refresh();
    void setFilter(TStatusFilter filter);
    // The exports' contents, in the chosen language.
    QByteArray csvBytes() const;
    QByteArray htmlBytes() const;

    void ExportCsv1Click();
    void ExportHtml1Click();
    // Makes the table's site current and opens its submit page.
    void openSubmitPage(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenu();
    QWidget *buildProgramPage();
    QWidget *buildProgramsPage();
    void scheduleRefresh();
    void fillPrograms();
    void refreshPrograms();
    void programChosen(int index);
    QStringList headings() const;
    QList<QStringList> exportRows() const;
    void exportTo(const QString &title, const QString &extension, const QString &filter,
                  QByteArray (TfrmOverview::*bytes)() const);

    QPointer<TDM1> m_dm;
    TStatusTableModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QList<TSiteStatusRow> m_rows;
    TStatusCounts m_counts;
    QString m_program;
    bool m_refreshPending = false;
};

// The overview, made when first opened; nullptr before.
extern TfrmOverview *frmOverview;
// Opens the overview, making it first when there is none.
void ShowOverview(QWidget *parent);
