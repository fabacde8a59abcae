// One open settings key and one owned value buffer, over QSettings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QSettings;

namespace quarn {

// Key paths name groups below "Software\Wendle\Quarn", which is the per-user
// store of organisation "Wendle", application "Quarn" in QSettings' native
// format: "Software\Wendle\Quarn\Config" is the group Config.
//
// Every failure is silent: a query that cannot read its value returns the
// default, a setter that cannot write returns false. A value stored with
// another type than asked for counts as missing. The Linux store is a text
// file that keeps numbers as decimal text, so there a number is any text of
// decimal digits that fits in 32 bits; byte blocks and texts keep their types.
//
// Writes reach the store when the key is closed; a setter's true means the key
// was open on a writable store.
//
// String and byte-block queries return the owned buffer, which the next
// query, Open, Close or SetBuffer replaces: copy what you keep.
class CRegistryKey {
public:
    enum : int {
        modeOpen = 0,    // the key must exist
        modeCreate = 1,  // create it if missing (needs a writable store)
    };

    CRegistryKey();
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Closes first; true when a key is open afterwards.
    bool Open(const std::string& keyPath, int mode);
    // Frees the buffer and closes the key, writing what was set.
    void Close();
    bool IsOpen() const { return m_key != nullptr; }

    uint32_t QueryDWORD(const std::string& name, uint32_t def);
    // Always a zero-terminated text in the owned buffer.
    const char* QueryString(const std::string& name, const char* def);
    // The owned buffer (null when empty); BufferSize() tells how many bytes.
    const uint8_t* QueryBinary(const std::string& name, const uint8_t* def, size_t defSize);

    bool SetDWORD(const std::string& name, uint32_t value);
    bool SetString(const std::string& name, const char* text);
    bool SetBinary(const std::string& name, const uint8_t* bytes, size_t size);

    // Replaces the owned buffer with a copy of the bytes (none when size is 0).
    void SetBuffer(const void* bytes, size_t size);
    const uint8_t* Buffer() const { return m_pBuffer.get(); }
    size_t BufferSize() const { return m_nBufferSize; }

private:
    bool CanWrite() const;

    std::unique_ptr<QSettings> m_key;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    size_t m_nBufferSize = 0;
};

}  // namespace quarn
