// The file dialog for opening and saving collections, with a panel of two
// rows below the file name: the description and the number of images. Opening,
// it shows those of the collection selected; saving, it shows how many images
// will be saved and takes the description typed.
#pragma once

#include <cstdint>
#include <string>

#include <QFileDialog>

class QLineEdit;
class QLabel;

namespace quarn {

struct CCollectionChoice;

class CColFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // filter is a string-table filter ("name|*.ext||"); defExt has no dot.
    CColFileDialog(bool openFileDialog, const std::string& defExt, const std::string& fileName,
                   const std::string& filter, QWidget* parent);

    bool m_bOpenFileDialog;
    uint64_t m_nImageCount = 0;   // shown by the save dialog; set before exec()
    std::string m_strDescription; // the save dialog's description, cut, once it closed

    QLineEdit* DescriptionEdit() const { return m_description; }
    QLineEdit* CountEdit() const { return m_count; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDone();
    void OnFileNameChange(const QString& path);
    void PlacePanel(QWidget* host);

    QLineEdit* m_description = nullptr;
    QLineEdit* m_count = nullptr;
    bool m_initDone = false;
};

// Runs the dialog for the collection commands: filter str::CollectionFilter, default
// extension "col", starting in choice.startFolder (else the home folder).
// On OK fills choice.path and, saving, choice.description; false when cancelled.
bool RunCollectionFileDialog(QWidget* parent, CCollectionChoice& choice);

}  // namespace quarn
