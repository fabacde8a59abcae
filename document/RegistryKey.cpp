/*
 * Maps registry-style key paths onto groups of a per-user QSettings store and reads and writes
 * typed values there. Open checks the path, walks or enters its groups on a fresh QSettings and
 * keeps that object only on success, so a held store means an open key. Queries look at the type
 * of the stored QVariant before using it and fall back to the caller's default, while setters
 * first ask whether the store is writable. Texts and byte blocks go out through one shared buffer,
 * so a returned pointer lives only until that buffer is next replaced or freed.
 */
#include "document/RegistryKey.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <limits>

#include "platform/Integer.h"

namespace quarn {
namespace {

// Serves only to match and strip the prefix; the store itself is chosen by the names in NewStore,
// so the two must change together.
constexpr char kRootPath[] = "Software\\Wendle\\Quarn";

std::unique_ptr<QSettings> NewStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendle"),
                                       QStringLiteral("Quarn"));
}

// "Software\Wendle\Quarn\A\B" -> {"A", "B"}; false for a path outside the
// store or with an empty component. Case is ignored in the prefix as the
// registry ignores it.
bool SplitKeyPath(const std::string& keyPath, QStringList& groups)
{
    const QString path = QString::fromUtf8(keyPath.data(), static_cast<qsizetype>(keyPath.size()));
    const QString root = QString::fromLatin1(kRootPath);
    if (!path.startsWith(root, Qt::CaseInsensitive))
        return false;
    QString rest = path.mid(root.size());
    groups.clear();
    // The root path alone is valid and gives no groups: values then lie at the top level of the
    // store.
    if (rest.isEmpty())
        return true;
    if (!rest.startsWith(QLatin1Char('\\')))
        return false;  // "Software\Wendle\QuarnX"
    groups = rest.mid(1).split(QLatin1Char('\\'));
    for (const QString& g : groups) {
        // QSettings takes a slash as its own group separator, so a component "A/B" would silently
        // become two nested groups.
        if (g.isEmpty() || g.contains(QLatin1Char('/')))
            return false;
    }
    return true;
}

bool ParseDecimal(const QString& text, uint32_t& out)
{
    return ParseIntegerIn(text.toStdString(), uint32_t{0}, std::numeric_limits<uint32_t>::max(), out);
}

// A 32-bit value from what the store holds. The text backends keep numbers as
// decimal text; the Windows registry gives a REG_DWORD as an int.
bool ToDword(const QVariant& v, uint32_t& out)
{
    // Switches on the stored type instead of letting QVariant convert, so a double or a byte block
    // is refused. A missing value arrives as an invalid QVariant and ends in the default case too.
    switch (v.typeId()) {
    case QMetaType::Int:
        // The cast keeps the 32 bits: a stored 4294967295 that comes back as -1 becomes 4294967295
        // again. The 64-bit cases below refuse what does not fit.
        out = static_cast<uint32_t>(v.toInt());
        return true;
    case QMetaType::UInt:
        out = v.toUInt();
        return true;
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        if (n < 0 || n > static_cast<qlonglong>(std::numeric_limits<uint32_t>::max()))
            return false;
        out = static_cast<uint32_t>(n);
        return true;
    }
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        if (n > std::numeric_limits<uint32_t>::max())
            return false;
        out = static_cast<uint32_t>(n);
        return true;
    }
    case QMetaType::QString:
        return ParseDecimal(v.toString(), out);
    default:
        return false;
    }
}

}  // namespace

CRegistryKey::CRegistryKey() = default;

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Open(const std::string& keyPath, int mode)
{
    // Closing comes before the checks, so a failed Open leaves no key open, not even the previous
    // one.
    Close();
    QStringList groups;
    if (!SplitKeyPath(keyPath, groups) || (mode != modeOpen && mode != modeCreate))
        return false;
    auto store = NewStore();
    if (mode == modeCreate) {
        if (!store->isWritable())
            return false;
        if (!groups.isEmpty())
            store->beginGroup(groups.join(QLatin1Char('/')));
    } else {
        // childGroups lists only the direct children of the current group, hence one step at a
        // time. Unlike the prefix, group names are compared here with their case.
        for (const QString& g : groups) {
            if (!store->childGroups().contains(g))
                return false;
            store->beginGroup(g);
        }
    }
    m_key = std::move(store);
    return true;
}

void CRegistryKey::Close()
{
    m_pBuffer.reset();
    m_nBufferSize = 0;
    if (m_key) {
        m_key->sync();
        m_key.reset();
    }
}

uint32_t CRegistryKey::QueryDWORD(const std::string& name, uint32_t def)
{
    if (!m_key)
        return def;
    uint32_t v = 0;
    return ToDword(m_key->value(QString::fromStdString(name)), v) ? v : def;
}

const char* CRegistryKey::QueryString(const std::string& name, const char* def)
{
    if (m_key) {
        const QVariant v = m_key->value(QString::fromStdString(name));
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            // The QByteArray dies with this block, so its bytes are copied; "abc" gives a
            // BufferSize of 4.
            SetBuffer(text.constData(), static_cast<size_t>(text.size()) + 1);  // with its zero
            return reinterpret_cast<const char*>(m_pBuffer.get());
        }
    }
    if (!def)
        def = "";
    SetBuffer(def, std::strlen(def) + 1);
    return reinterpret_cast<const char*>(m_pBuffer.get());
}

const uint8_t* CRegistryKey::QueryBinary(const std::string& name, const uint8_t* def, size_t defSize)
{
    if (m_key) {
        const QVariant v = m_key->value(QString::fromStdString(name));
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            // A stored empty block counts as found: the result is null with size 0, not the
            // default.
            SetBuffer(bytes.constData(), static_cast<size_t>(bytes.size()));
            return m_pBuffer.get();
        }
    }
    SetBuffer(def, def ? defSize : 0);
    return m_pBuffer.get();
}

bool CRegistryKey::CanWrite() const
{
    return m_key && m_key->isWritable();
}

bool CRegistryKey::SetDWORD(const std::string& name, uint32_t value)
{
    if (!CanWrite())
        return false;
    m_key->setValue(QString::fromStdString(name), QVariant::fromValue<quint32>(value));
    return true;
}

bool CRegistryKey::SetString(const std::string& name, const char* text)
{
    if (!CanWrite())
        return false;
    // Null is stored as an empty text; the value is not removed.
    m_key->setValue(QString::fromStdString(name), QString::fromUtf8(text ? text : ""));
    return true;
}

bool CRegistryKey::SetBinary(const std::string& name, const uint8_t* bytes, size_t size)
{
    // The size is checked before the cast below, since QByteArray takes a negative length as a
    // request to measure zero-terminated text.
    if (!CanWrite() || size > static_cast<size_t>(std::numeric_limits<qsizetype>::max()))
        return false;
    const QByteArray block = bytes && size ? QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size))
                                           : QByteArray();
    m_key->setValue(QString::fromStdString(name), block);
    return true;
}

void CRegistryKey::SetBuffer(const void* bytes, size_t size)
{
    // Copy before freeing: the bytes may be the buffer's own (a default
    // passed back from an earlier query).
    std::unique_ptr<uint8_t[]> fresh;
    if (bytes && size) {
        fresh = std::make_unique<uint8_t[]>(size);
        std::memcpy(fresh.get(), bytes, size);
    } else {
        // Null bytes with a nonzero size must not leave BufferSize describing a buffer that does
        // not exist.
        size = 0;
    }
    m_pBuffer = std::move(fresh);
    m_nBufferSize = size;
}

}  // namespace quarn
