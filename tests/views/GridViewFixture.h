// The grid view on a real document of its own, in a window of a given
// client size, and the records the grid tests append.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "tests/common/QtWait.h"
#include "tests/common/TimBuilder.h"
#include "views/QuarnView.h"

namespace quarn::grid_test {

using quarn::test::TempDir;
using quarn::test::WaitFor;

class HintRecorder : public IView {
public:
    void OnUpdate(int hint) override { hints.push_back(hint); }
    int Count(int hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
    std::vector<int> hints;
};

class GridViewTest : public ::testing::Test {
protected:
    GridViewTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        doc = std::make_unique<CQuarnDoc>();
        doc->m_set.dumpFolder.clear();  // never write images anywhere from a test
        doc->m_set.scrollDraw = 0;  // the page stays unless a test asks otherwise
        doc->SetPicSize(0);
        view = std::make_unique<CQuarnView>(doc.get());
        doc->AddView(&recorder);
    }
    ~GridViewTest() override
    {
        doc->RemoveView(&recorder);
        view.reset();
        doc.reset();
    }

    // Sizes the view so that its client area (the viewport) is w x h.
    void SetClient(int w, int h)
    {
        const int frame = 2 * view->frameWidth();
        view->resize(w + frame + view->verticalScrollBar()->sizeHint().width(), h + frame);
        view->show();
        ASSERT_TRUE(WaitFor([&] { return view->viewport()->size() == QSize(w, h); }));
        ASSERT_EQ(view->Layout().clientWidth, w);
        ASSERT_EQ(view->Layout().clientHeight, h);
    }

    CReadResult* NewResult(const std::string& name)
    {
        auto r = std::make_unique<CReadResult>();
        r->m_strPath = "/nowhere/" + name;
        r->m_strDisplayName = name;
        CReadResult* raw = r.get();
        doc->m_results.AddResult(std::move(r));
        return raw;
    }

    static std::unique_ptr<CTimImage> NewRecord(CReadResult* result, int number)
    {
        auto rec = std::make_unique<CTimImage>();
        rec->m_layout.depth = 4;
        rec->m_layout.clutRows = 1;
        rec->m_source.number = number;
        rec->m_source.result = result;
        return rec;
    }

    // Appends through the document's reader, as a scan does, and waits until it is shown.
    void AddImages(int n)
    {
        CReadResult* r = NewResult("file" + std::to_string(doc->m_results.GetResultCount()));
        for (int i = 0; i < n; ++i)
            doc->Reader().AddImage(doc->m_results, r, NewRecord(r, i + 1));
        const size_t want = doc->m_results.GetImageCount();
        ASSERT_TRUE(WaitFor([&] { return view->PageCount() == view->Layout().PageCount(want); }));
        QCoreApplication::processEvents();
    }

    bool Enabled(unsigned id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCommand(ui));
        return ui.IsEnabled();
    }

    QScrollBar* Bar() const { return view->verticalScrollBar(); }

    TempDir store;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<CQuarnView> view;
    HintRecorder recorder;
};

}  // namespace quarn::grid_test
