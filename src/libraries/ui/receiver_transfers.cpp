/*
 * Supplies the refusal that TReceiverTransfers gives when no transfer is offered.
 */
#include "libraries/ui/receiver_transfers.h"

#include "core/translate.h"
#include "core/ui/message_box.h"

void SayNotSupportedByReceiver() {
    ShowInformationBox(Translate("Gps.NotSupported", "This feature is not supported by the selected GPS"));
}
