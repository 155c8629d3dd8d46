#include "editions/edition_services.h"

TEditionServices& EditionServices() {
    static TEditionServices services;
    return services;
}
