#include "base/registry_key.h"

#include <errno.h>

#include <cstring>
#include <string_view>

#include "platform/registry_file.h"

namespace {

// The read buffer the table was designed around; a value must fit it with its NUL.
const unsigned kReadBuffer = 256;

}  // namespace

RegistryKey::RegistryKey() : changed_(false), error_(0) {}

RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::open(int root, const GameString& path) {
    close();
    if (root != RegistryLocalMachine || path.length() == 0) {
        error_ = EINVAL;
        return false;
    }
    std::string filePath = platform::registryFilePath();
    if (filePath.empty()) {
        error_ = ENOENT;  // no home folder to keep it in
        return false;
    }
    std::unique_ptr<platform::RegistryFile> file = takeSpare();
    // A file we cannot read is never written over: its table may still be good.
    int error = 0;
    if (!file->load(filePath, &error)) {
        error_ = error;
        spare_ = std::move(file);
        return false;
    }
    file_ = std::move(file);
    filePath_ = filePath;
    keyName_ = std::string("HKEY_LOCAL_MACHINE\\") + path.text();
    changed_ = false;
    return true;
}

bool RegistryKey::openBytes(const GameString& path, const std::string& bytes) {
    close();
    if (path.length() == 0) {
        error_ = EINVAL;
        return false;
    }
    file_ = takeSpare();
    // As load: bytes in no form the file reads are an empty key.
    if (bytes.size() <= platform::RegistryFile::kMaxFileSize)
        file_->parse(bytes);
    else
        file_->parse(std::string());
    filePath_.clear();
    keyName_ = std::string("HKEY_LOCAL_MACHINE\\") + path.text();
    changed_ = false;
    return true;
}

std::unique_ptr<platform::RegistryFile> RegistryKey::takeSpare() {
    // The next open reads the file afresh into it (load and parse start it empty).
    if (spare_) return std::move(spare_);
    return std::unique_ptr<platform::RegistryFile>(new platform::RegistryFile);
}

bool RegistryKey::writeString(const GameString& valueName, const GameString& text) {
    if (!file_) return false;
    std::string old;
    if (file_->value(keyName_, valueName.text(), old) == platform::RegistryFile::String &&
        old == text.text()) {
        return true;
    }
    if (!file_->setValue(keyName_, valueName.text(), text.text())) return false;
    changed_ = true;
    return true;
}

bool RegistryKey::readString(const GameString& valueName, GameString& out) {
    if (!file_) return false;
    std::string_view text;
    if (file_->value(keyName_, valueName.text(), text) != platform::RegistryFile::String) {
        return false;
    }
    // Too long for the buffer counts as missing: a cut line would only decode to nonsense.
    if (text.size() + 1 > kReadBuffer) return false;
    char buffer[kReadBuffer];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    out = GameString(buffer);  // up to the first NUL, as a C string would be read
    return true;
}

bool RegistryKey::hasValue(const GameString& valueName) {
    return file_ && file_->state(keyName_, valueName.text()) != platform::RegistryFile::Missing;
}

bool RegistryKey::fileInOwnForm() const {
    return !file_ || file_->form() == platform::RegistryFile::OwnForm;
}

bool RegistryKey::keepFileAside(std::string& aside) {
    aside.clear();
    if (!file_) return false;
    int error = 0;
    if (!platform::keepAside(filePath_, aside, &error)) {
        error_ = error;
        return false;
    }
    return true;
}

bool RegistryKey::close() {
    bool ok = true;
    if (file_ && changed_ && !filePath_.empty()) {
        int error = 0;
        ok = file_->save(filePath_, &error);
        if (!ok) error_ = error;
    }
    if (file_) spare_ = std::move(file_);  // its room kept for the next open
    filePath_.clear();
    keyName_.clear();
    changed_ = false;
    return ok;
}
