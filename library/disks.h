// Drive letters over Linux mounts: drive C is the root, the letters from D on are the mounted
// optical discs in mount order; free space and the temporary directory's drive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

// Drive numbers count from 1 = A; letters are upper-case.
constexpr int kDiskRootDrive = 3;  // C

// The directory a drive letter stands for, or empty when the letter names no drive here.
std::string DiskGetDriveRoot(char letter);
// Reads the mounted file systems from this file from now on (tests); null restores the
// system's own table.
void DiskUseMountTable(LPCSTR path);

// 0 = A here.
BOOL FileIsCdromDrive(int drive);
char FileFindCdromDrive();
// drive 0 or less is the current directory's file system, 1 = A. Free bytes available to the
// user and the free percentage of the whole; 1 on success, 0 with zero outputs otherwise.
int FileGetDiskFree(int drive, std::int64_t* freeBytes, SHORT* percent);
int FileGetTempDrive();
int FileGetTempDiskFree(int* drive, std::int64_t* freeBytes, SHORT* percent);
