// A private settings store per test, a fake window side and a view that
// records the hints it receives.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "document/QuarnDoc.h"
#include "tests/common/TimBuilder.h"

namespace quarn::test {

// Points the per-user store at a fresh temporary folder, so no test ever sees
// the real one or another test's values.
class StoreTest : public testing::Test {
protected:
    StoreTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
    }
    // The file the store keeps its values in.
    std::string StoreFile() const { return store.File("Wendle/Quarn.conf"); }
    // The values as the store holds them, "Group/Name" -> text.
    QSettings Raw() const { return QSettings(QString::fromStdString(StoreFile()), QSettings::IniFormat); }

    TempDir store;
};

class FakeUi : public IDocumentUi {
public:
    bool ChooseOpenFiles(std::vector<std::string>& paths) override
    {
        if (openResults.empty())
            return IDocumentUi::ChooseOpenFiles(paths);
        ++openCalls;
        paths = openResults;
        return true;
    }
    bool ChooseOpenFile(std::string& path) override
    {
        ++openCalls;
        if (!openResult.empty())
            path = openResult;
        return !openResult.empty();
    }
    bool ChooseFolder(std::string& folder, CFolderPanelValues& values) override
    {
        folderGiven = folder;
        valuesGiven = values;
        ++folderCalls;
        if (!folderAccept)
            return false;
        folder = folderResult;
        values = valuesResult;
        return true;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool OpenWithDesktop(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    void BeginWaitCursor() override
    {
        ++waitDepth;
        ++waitCount;
    }
    void EndWaitCursor() override { --waitDepth; }

    std::string openResult;
    std::vector<std::string> openResults;  // several files chosen at once  // empty: cancelled
    int openCalls = 0;
    bool folderAccept = false;
    std::string folderResult;
    CFolderPanelValues valuesResult;
    std::string folderGiven;
    CFolderPanelValues valuesGiven;
    int folderCalls = 0;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    int waitDepth = 0;
    int waitCount = 0;
};

// Records each hint with whether the document was idle when it arrived.
class HintLog : public IView {
public:
    explicit HintLog(CQuarnDoc& doc) : m_doc(doc) { doc.AddView(this); }
    ~HintLog() override { m_doc.RemoveView(this); }
    void OnUpdate(int hint) override
    {
        hints.push_back(hint);
        idleAt.push_back(m_doc.IsIdle());
    }
    std::vector<int> hints;
    std::vector<bool> idleAt;

private:
    CQuarnDoc& m_doc;
};

// What the reader does with a read: one result per file with images images
// each, then the file list emptied and the idle event set.
inline void FinishRead(CQuarnDoc& doc, int images = 1)
{
    for (const std::string& path : doc.WaitingFiles()) {
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = path;
        CReadResult* r = result.get();
        doc.m_results.AddResult(std::move(result));
        for (int i = 0; i < images; ++i) {
            auto image = std::make_unique<CTimImage>();
            image->m_source.number = i + 1;
            doc.m_results.AddImage(r, std::move(image));
        }
    }
    doc.m_fileList.clear();
    doc.m_folderList.clear();
    doc.Reader().IdleEvent().Set();
}

inline std::vector<std::string> ResultPaths(const CQuarnDoc& doc)
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < doc.m_results.GetResultCount(); ++i)
        paths.push_back(doc.m_results.GetResult(i)->m_strPath);
    return paths;
}

}  // namespace quarn::test
