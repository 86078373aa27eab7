/*
 * Requests the record-audio permission unless the platform already reports it as granted, and
 * offers that check by name through a message table.
 */
#include "voice/MicrophoneAndroidPermissions.h"

#include "platform/device/Permissions.h"

namespace orvane {

void MicrophoneAndroidPermissions::CheckPermission() {
    Permissions& permissions = Permissions::Current();
    if (!permissions.HasUserAuthorizedPermission(kRecordAudioPermission))
        permissions.RequestUserPermission(kRecordAudioPermission);
}

const MessageTable& MicrophoneAndroidPermissions::Messages() const {
    // Built on the first call, then shared by all instances.
    static const auto table = MessageTable::Of<MicrophoneAndroidPermissions>(
        {{"CheckPermission", &MicrophoneAndroidPermissions::CheckPermission}});
    return table;
}

} // namespace orvane
