// QelNativeFile: the key block and cipher of encrypted files, the CRC check and section passwords.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeCipherStream.h"
#include "sdk/formats/native/QelNativeCrcStream.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/object/QelStatus.h"
#include "platform/PlatformRandom.h"

#include <cstring>

namespace {

void KeyOfBlock(const unsigned char* block, unsigned char key[QelNativeFormat::kKeySize])
{
    std::memcpy(key, block + QelNativeFormat::kKeyOffset, QelNativeFormat::kKeySize);
}

} // namespace

bool QelNativeFile::ReadKeyBlock(unsigned char key[16])
{
    unsigned char block[QelNativeFormat::kKeyBlockSize] = {};
    const bool complete = mState->stream && mState->stream->Read(block, sizeof block) == sizeof block;
    KeyOfBlock(block, key);
    return complete;
}

bool QelNativeFile::WriteKeyBlock(unsigned char key[16])
{
    unsigned char block[QelNativeFormat::kKeyBlockSize];
    // The key only obscures the file: it is stored in the file itself.
    if (!Platform::GetRandomBytes(block, sizeof block)) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return false;
    }
    KeyOfBlock(block, key);
    return WriteBytes(block, sizeof block);
}

bool QelNativeFile::StartCipher()
{
    QelNativeFileState& s = *mState;
    // A short key block leaves a wrong key: the section table or the first block then fails.
    unsigned char key[QelNativeFormat::kKeySize];
    ReadKeyBlock(key);
    auto* cipher = QelNew<QelNativeCipherStream>(s.topStream, key, s.openMode != 0);
    if (!cipher || !cipher->IsValid() || !cipher->Start()) {
        QelDelete(cipher);
        if (mStatus) mStatus->SetCode(kQelStatusFailure);
        return false;
    }
    s.stream = cipher;
    return true;
}

bool QelNativeFile::CheckCrc()
{
    QelNativeFileState& s = *mState;
    if (s.writing || !s.topStream || !s.topStream->IsOpen() || !s.binary || !s.encrypted) return true;
    QelNativeCrcStream crc(s.topStream, false);
    uint32_t value = 0;
    if (crc.Compute(value) && value == QelNativeCrcStream::kResidue) return true;
    if (mStatus) mStatus->SetCode(kQelStatusFailure, "CRC check failed");
    return false;
}

QelString QelNativeFile::ScramblePassword(const char* password)
{
    QelString out(password ? password : "");
    char* p = out.Buffer();
    const size_t n = out.Length();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char plain = static_cast<unsigned char>(p[i]);
        const unsigned char chain = i == 0 ? QelNativeFormat::kPasswordStart
                                           : static_cast<unsigned char>(static_cast<unsigned char>(p[i - 1]) ^
                                                                        QelNativeFormat::kPasswordKey[i % 5]);
        p[i] = char(plain ^ chain);
    }
    return out;
}

QelString QelNativeFile::UnscramblePassword(const char* scrambled)
{
    QelString out(scrambled ? scrambled : "");
    char* p = out.Buffer();
    const size_t n = out.Length();
    unsigned char previous = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char stored = static_cast<unsigned char>(p[i]);
        const unsigned char chain = i == 0 ? QelNativeFormat::kPasswordStart
                                           : static_cast<unsigned char>(previous ^ QelNativeFormat::kPasswordKey[i % 5]);
        p[i] = char(stored ^ chain);
        previous = stored;
    }
    return out;
}

void QelNativeFile::ReadStoredPassword()
{
    QelNativeFileState& s = *mState;
    s.passwordProtected = false;
    s.storedPassword.Clear();
    for (const char* name : {"NodeId", "Param2a"}) {
        if (!BeginReadField(name)) continue;
        const bool present = GetValueCount() > 0;
        if (present) {
            s.storedPassword = ReadString();
            s.passwordProtected = true;
        }
        EndReadField();
        if (present) break;
    }
    RewindBlock();
}

bool QelNativeFile::IsPasswordProtected() const { return mState->passwordProtected; }

bool QelNativeFile::CheckPassword(const char* password)
{
    QelNativeFileState& s = *mState;
    if (!s.passwordProtected) return true;
    if (UnscramblePassword(s.storedPassword.Buffer()) != QelString(password ? password : "")) return false;
    s.passwordProtected = false;
    return true;
}
