/*
 * Keeps, for each window, the ordered property paths its language component translates, and turns
 * them into full paths that start with the window's name. LanguagePaths scans the constant table
 * for the window and builds "Window.path" strings from its entry. LanguageWindows returns the
 * table's window names in table order. The table is built at static initialisation, so both
 * functions can be called at any time and each call returns a new list.
 */
#include "pathlists.h"

#include <vector>

namespace {

// One window's entry: its object name and the paths below it, in the order the language component
// translates them.
struct WindowPaths
{
    // Compared exactly, case included, with the window's object name: "form1" does not match
    // "Form1".
    const char *window;
    // Each path is "Component.Property" below the window; a bare "Caption" is the window's own
    // caption. LanguagePaths keeps this order as it is.
    std::vector<const char *> paths;
};

// LanguageWindows returns the windows in this order. If a window name appeared twice,
// LanguagePaths would only ever find its first entry.
const WindowPaths kLists[] = {
    {"Form1",
     {
         "Caption",
         "File1.Caption",
         "Refreshdata1.Caption",
         "Language2.Caption",
         "Exit1.Caption",
         "Back1.Caption",
         "View1.Caption",
         "Refresh1.Caption",
         "Dataselector1.Caption",
         "Sites1.Caption",
         "Configuration1.Caption",
         "Help1.Caption",
         "Index1.Caption",
         "Keywordsearch1.Caption",
         "VRAhomepage1.Caption",
         "About1.Caption",
         "AddressBand.Caption",
         "BackAction.Hint",
         "ForwardAction.Hint",
         "StopAction.Hint",
         "RefreshAction.Hint",
         "Address1.Caption",
         "ZoomIn1.Caption",
         "ZoomOut1.Caption",
         "ZoomReset1.Caption",
         "Find1.Caption",
         "FindNext1.Caption",
         "FindPrevious1.Caption",
         "FindCloseBtn.Hint",
         "OpenLink1.Caption",
         "OpenLinkExternal1.Caption",
         "CancelDownloadBtn.Caption",
         "SaveLink1.Caption",
         "CopyLink1.Caption",
         "Cut1.Caption",
         "Copy1.Caption",
         "Paste1.Caption",
         "SelectAll1.Caption",
         "OpenExternal1.Caption",
         "SavePage1.Caption",
         "ViewSource1.Caption",
         "FillForm1.Caption",
         "FillLogin1.Caption",
         "Checkforupdates1.Caption",
         "Toolbar3.Caption",
         "Statusbar2.Caption",
         "Stop1.Caption",
         "Go1.Caption",
         "Forward1.Caption",
         "Kelsprintwebsite1.Caption",
         "BackAction.Caption",
         "ForwardAction.Caption",
         "StopAction.Caption",
     }},
    {"frmConfig",
     {
         "Caption",
         "tabCompany.Caption",
         "Label1.Caption",
         "Label2.Caption",
         "Label3.Caption",
         "Label4.Caption",
         "Label5.Caption",
         "Label6.Caption",
         "Label7.Caption",
         "Label8.Caption",
         "Label9.Caption",
         "Label10.Caption",
         "Label38.Caption",
         "Label39.Caption",
         "tabProgram.Caption",
         "Label11.Caption",
         "Label12.Caption",
         "Label13.Caption",
         "Label14.Caption",
         "Label15.Caption",
         "Label16.Caption",
         "Label17.Caption",
         "Label18.Caption",
         "Label19.Caption",
         "Label20.Caption",
         "Label21.Caption",
         "Label22.Caption",
         "dteTrialEndDate.Caption",
         "Label23.Caption",
         "Label24.Caption",
         "Label25.Caption",
         "Label26.Caption",
         "Label27.Caption",
         "Label28.Caption",
         "Label29.Caption",
         "Label30.Caption",
         "Label31.Caption",
         "Label37.Caption",
         "btnBrowseFile.Caption",
         "cboLicense.Items",
         "cboOS.Items",
         "cboInstall.Items",
         "tabDesc.Caption",
         "Label32.Caption",
         "Label33.Caption",
         "Label34.Caption",
         "Label35.Caption",
         "Label36.Caption",
         "tabOptions.Caption",
         "chkSiteEffects.Caption",
         "File1.Caption",
         "Savecompany1.Caption",
         "Saveprogram1.Caption",
         "ImportPAD1.Caption",
         "Exit1.Caption",
         "Program1.Caption",
         "NewProgram1.Caption",
         "DeleteProgram1.Caption",
         "Help1.Caption",
         "ConfiguringKelsprint1.Caption",
         "ExportPAD1.Caption",
         "CheckPAD1.Caption",
         "Saveall1.Caption",
         "Label40.Caption",
     }},
    {"frmData",
     {
         "Caption",
     }},
    {"frmSites",
     {
         "Caption",
         "Label1.Caption",
         "Label2.Caption",
         "Label3.Caption",
         "dcbSubmitted.Caption",
         "dcbPublished.Caption",
         "dcbOldVer.Caption",
         "ToolBar1.Caption",
         "ToolButton1.Hint",
         "ToolButton1.Caption",
         "ToolButton2.Hint",
         "ToolButton2.Caption",
         "ToolButton3.Hint",
         "ToolButton3.Caption",
         "ToolButton4.Hint",
         "ToolButton4.Caption",
         "ToolButton5.Hint",
         "ToolButton5.Caption",
         "Navigate1.Caption",
         "Home1.Caption",
         "Search1.Caption",
         "Submit1.Caption",
         "Update1.Caption",
         "Label4.Caption",
         "Label5.Caption",
         "btnShowPassword.Caption",
         "btnShowPassword.Hint",
     }},
    {"AboutBox",
     {
         "Caption",
         "lblBuild.Caption",
         "Version.Caption",
         "Copyright.Caption",
         "Label1.Caption",
         "OKButton.Caption",
     }},
    {"HelpWindow",
     {
         "Caption",
         "tabContents.Caption",
         "tabIndex.Caption",
         "edtKeyword.PlaceholderText",
     }},
};

} // namespace

// Linear scan where the first matching entry wins. For example, "frmData" gives the one-element
// list {"frmData.Caption"}.
QStringList LanguagePaths(const QString &windowName)
{
    for (const WindowPaths &list : kLists) {
        // Converted once per entry so the comparison is QString against QString and the same value
        // serves as the prefix below.
        const QString window = QLatin1String(list.window);
        if (window != windowName)
            continue;
        QStringList out;
        for (const char *path : list.paths)
            out << window + u'.' + QLatin1String(path);
        return out;
    }
    // An empty or unknown window name gives an empty list, so a component given that list has
    // nothing to translate.
    return {};
}

// Only the window names are returned, never their paths.
QStringList LanguageWindows()
{
    QStringList out;
    for (const WindowPaths &list : kLists)
        out << QLatin1String(list.window);
    return out;
}
