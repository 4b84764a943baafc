// The table of model copies and the release of shared textures.
#include "app/kit/model/model_table.h"

#include "app/kit/backend.h"

namespace kit {

// Keeps model copies in slots addressed by integer handles and deletes a texture set's images when
// the set is destroyed. Add takes the most recently freed handle before it grows the table. Find
// rejects handles that are out of range or not in use, and Remove goes through it, so removing a
// handle twice in a row does nothing the second time.
TextureSet::~TextureSet() {
    if (!backend) return;
    for (int image : images) {
        if (image != kInvalid) backend->DeleteImage(image);
    }
}

int ModelTable::Add(ModelInstance instance) {
    int handle;
    if (!free_.empty()) {
        handle = free_.back();
        free_.pop_back();
        slots_[handle] = std::move(instance);
        used_[handle] = 1;
    } else {
        handle = static_cast<int>(slots_.size());
        slots_.push_back(std::move(instance));
        used_.push_back(1);
    }
    return handle;
}

ModelInstance* ModelTable::Find(int handle) {
    if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !used_[handle]) return nullptr;
    return &slots_[handle];
}

const ModelInstance* ModelTable::Find(int handle) const {
    if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !used_[handle]) return nullptr;
    return &slots_[handle];
}

void ModelTable::Remove(int handle) {
    ModelInstance* m = Find(handle);
    if (!m) return;
    *m = ModelInstance{};
    used_[handle] = 0;
    free_.push_back(handle);
}

// Each slot is either in use or listed once in free_, so 5 slots with 2 free give 3.
int ModelTable::Count() const { return static_cast<int>(slots_.size() - free_.size()); }

}  // namespace kit
