// The application: the document, its window and the start-up order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/DocView.h"

class QTranslator;

namespace quarn {

class CMainFrame;
class CQuarnDoc;
class CWindowDocumentUi;

class CQuarnApp : public CCmdTarget {
public:
    // Needs the QApplication to exist.
    CQuarnApp();
    // The window goes first (its grid stops a read), then the document, which saves the settings.
    ~CQuarnApp() override;

    // args: the command-line arguments after the program name, each one path.
    // False when the program is to end before its window shows.
    bool InitInstance(const std::vector<std::string>& args);
    // The event loop; its exit code.
    int Run();

    // Empty when the program may start with these arguments; otherwise the
    // message to show: the first argument must name a file that can be read
    // or a folder that can be listed.
    static std::string CheckStartArguments(const std::vector<std::string>& args);

    CQuarnDoc* Document() const { return m_doc.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    void OnAppAbout();

    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<CQuarnDoc> m_doc;
    std::unique_ptr<CWindowDocumentUi> m_ui;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace quarn
