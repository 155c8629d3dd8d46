#pragma once

class QDialogButtonBox;

/// Gives the standard buttons the program's own translations and object names, such as "OkButton".
void NameStandardButtons(QDialogButtonBox& buttons);
