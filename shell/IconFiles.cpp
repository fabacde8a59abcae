/*
 * Lists the association's icon files, renders each as PNG bytes and writes them below a folder.
 * IconFiles pairs each relative path with the index and size that IconPng needs to draw it.
 * WriteAssociationIcons joins the two, as RegisterFileType does for the user's data folder.
 */
#include "shell/IconFiles.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include <QImage>

#include "image/Png.h"
#include "shell/AssocIcons.h"
#include "shell/FileAssociation.h"
#include "shell/XdgFolders.h"

namespace quarn {
namespace assoc {

// The position is the icon index: 0 goes to apps, the others to mimetypes. Status finds the chosen
// icon by these names in the MIME package.
const char* const kIconNames[3] = {"quarn", "quarn-tim-document-1", "quarn-tim-document-2"};

namespace {

constexpr int kIconSizes[] = {16, 32, 48};

}  // namespace

// Three names in three sizes give nine entries; index 1 at 32 becomes
// icons/hicolor/32x32/mimetypes/quarn-tim-document-1.png.
std::vector<CIconFile> IconFiles()
{
    std::vector<CIconFile> files;
    for (int i = 0; i < AssociationIconCount(); ++i)
        for (int size : kIconSizes)
            files.push_back({QStringLiteral("icons/hicolor/%1x%1/%2/%3.png")
                                 .arg(size)
                                 .arg(i == 0 ? QStringLiteral("apps") : QStringLiteral("mimetypes"))
                                 .arg(QLatin1String(kIconNames[i])),
                             i, size});
    return files;
}

QByteArray IconPng(int index, int size)
{
    // Fixes the bytes as R, G, B, A on any platform, four per pixel as the buffer below expects.
    const QImage image = AssociationIconImage(index, size).convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    std::vector<uint8_t> pixels(size_t(image.width()) * image.height() * 4);
    // Row by row, so the packed buffer does not depend on the image's bytes per line.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * image.width() * 4, image.constScanLine(y), size_t(image.width()) * 4);
    std::vector<uint8_t> png;
    if (!EncodePng(uint32_t(image.width()), uint32_t(image.height()), true, pixels, png))
        return {};
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

}  // namespace assoc

using namespace assoc;

int AssociationIconCount() { return static_cast<int>(std::size(kIconNames)); }

std::string AssociationIconName(int index)
{
    return index >= 0 && index < AssociationIconCount() ? kIconNames[index] : std::string();
}

// Stops at the first failure with error set; icons already written stay.
bool WriteAssociationIcons(const std::string& folder, std::string& error)
{
    for (const CIconFile& icon : IconFiles()) {
        const QByteArray png = IconPng(icon.index, icon.size);
        if (png.isEmpty()) {
            error = "the PNG encoder failed for " + S(icon.relative);
            return false;
        }
        if (!WriteOwnFile(Q(folder) + u'/' + icon.relative, png, error))
            return false;
    }
    return true;
}

}  // namespace quarn
