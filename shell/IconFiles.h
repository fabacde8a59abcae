// The icon theme's files of the association: one PNG per icon and size.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace quarn::assoc {

extern const char* const kIconNames[3];

// The icons' files, relative to the data home, with their pictures' index and size.
struct CIconFile {
    QString relative;
    int index;
    int size;
};

std::vector<CIconFile> IconFiles();
// The PNG file of an icon at a size; empty when the encoder failed.
QByteArray IconPng(int index, int size);

}  // namespace quarn::assoc
