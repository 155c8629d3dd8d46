#pragma once

/* The entry points that the program binds in the outside desktop link to a docked handheld, the component "rapi".
   Texts are UTF-16 units ending in a zero unit. A handle of -1 is invalid. Booleans are 0 or 1. All integers are in
   the byte order of the PC. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t CeChar;
typedef int32_t CeHandle;

#define CE_INVALID_HANDLE (-1)
#define CE_ATTRIBUTE_FOLDER 0x10u

/* The start record, 12 bytes. `Event` is a descriptor that becomes readable once the start has ended; `Result` then
   holds 0 for a connection that is up. */
typedef struct CeRapiStart {
    uint32_t Size;
    int32_t Event;
    int32_t Result;
} CeRapiStart;

/* One entry of a folder search: 284 + 520 bytes. */
typedef struct CeFindData {
    uint32_t Attributes;
    uint64_t Created;
    uint64_t Accessed;
    uint64_t Written;
    uint32_t SizeHigh;
    uint32_t SizeLow;
    uint32_t ObjectId;
    CeChar Name[260];
} CeFindData;

typedef struct CeStoreInformation {
    uint32_t StoreSize;
    uint32_t FreeSize;
} CeStoreInformation;

/* The first field is the processor architecture: 1 MIPS, 4 SH3, 5 ARM. */
typedef struct CeSystemInfo {
    uint16_t ProcessorArchitecture;
    uint16_t Reserved;
    uint32_t PageSize;
    uint32_t ProcessorCount;
    uint32_t ProcessorType;
} CeSystemInfo;

/* 276 bytes; `Size` must be 276. */
typedef struct CeVersionInfo {
    uint32_t Size;
    uint32_t MajorVersion;
    uint32_t MinorVersion;
    uint32_t BuildNumber;
    uint32_t PlatformId;
    CeChar ServicePack[128];
} CeVersionInfo;

/* What the handheld says of one object of a database volume; `Type` 3 is a database. */
typedef struct CeObjectInfo {
    uint32_t Type;
    CeChar Name[32];
    uint32_t DatabaseType;
    uint32_t RecordCount;
} CeObjectInfo;

#define CE_FIND_ATTRIBUTES 0x01u
#define CE_FIND_SIZE_LOW 0x20u
#define CE_FIND_NAME 0x80u

#define CE_ROOT_LOCAL_MACHINE 0x80000002u
#define CE_KEY_CREATED 1u
#define CE_KEY_OPENED 2u
#define CE_VALUE_TEXT 1u
#define CE_VALUE_NUMBER 4u

#define CE_READ 0x80000000u
#define CE_WRITE 0x40000000u
#define CE_CREATE_ALWAYS 2u
#define CE_OPEN_EXISTING 3u

int32_t CeRapiInitEx(CeRapiStart* start);
int32_t CeRapiUninit(void);

/* Registry: 0 on success. */
int32_t CeRegCreateKeyEx(uint32_t root, const CeChar* subKey, uint32_t* key, uint32_t* disposition);
int32_t CeRegOpenKeyEx(uint32_t root, const CeChar* subKey, uint32_t* key);
int32_t CeRegCloseKey(uint32_t key);
/* `size` holds the room in bytes, and receives the length of the value. */
int32_t CeRegQueryValueEx(uint32_t key, const CeChar* name, uint32_t* type, uint8_t* data, uint32_t* size);
int32_t CeRegSetValueEx(uint32_t key, const CeChar* name, uint32_t type, const uint8_t* data, uint32_t size);

/* The length of the path written, 0 on failure. */
int32_t CeGetSpecialFolderPath(uint32_t folder, uint32_t room, CeChar* path);

CeHandle CeFindFirstFile(const CeChar* pattern, CeFindData* data);
int32_t CeFindNextFile(CeHandle search, CeFindData* data);
int32_t CeFindClose(CeHandle search);
/* The entries come in one buffer that is released with CeRapiFreeBuffer. */
int32_t CeFindAllFiles(const CeChar* pattern, uint32_t flags, uint32_t* count, CeFindData** entries);
void CeRapiFreeBuffer(void* buffer);

CeHandle CeCreateFile(const CeChar* path, uint32_t access, uint32_t share, uint32_t disposition);
int32_t CeWriteFile(CeHandle file, const void* data, uint32_t count, uint32_t* written);
int32_t CeReadFile(CeHandle file, void* data, uint32_t count, uint32_t* read);
int32_t CeCloseHandle(CeHandle handle);
/* The low 32 bits of the size; the high ones go to `high` when it is not null. */
uint32_t CeGetFileSize(CeHandle file, uint32_t* high);
int32_t CeDeleteFile(const CeChar* path);
int32_t CeMoveFile(const CeChar* existing, const CeChar* target);
int32_t CeCreateDirectory(const CeChar* path);
int32_t CeSHCreateShortcut(const CeChar* shortcut, const CeChar* target);

int32_t CeGetStoreInformation(CeStoreInformation* store);
void CeGetSystemInfo(CeSystemInfo* info);
int32_t CeGetVersionEx(CeVersionInfo* info);
/* `volume` is the 16-byte identifier of a mounted database volume. */
int32_t CeOidGetInfoEx(const uint8_t* volume, uint32_t object, CeObjectInfo* info);

/* Runs `function` of the handheld library `library` with the block; an output buffer, when there is one, is
   released with CeRapiFreeBuffer. `stream` is null and `reserved` 0. Gives the function's result. */
int32_t CeRapiInvoke(const CeChar* library, const CeChar* function, uint32_t inSize, const uint8_t* in,
                     uint32_t* outSize, uint8_t** out, void* stream, uint32_t reserved);

#ifdef __cplusplus
}
#endif
