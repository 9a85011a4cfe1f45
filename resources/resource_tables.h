// The compiled resource tables. A program registers each table it links with
// ResourceRegisterTable before it loads a resource.
#pragma once

#include "platform/resource.h"

// The program's scripts (map.rc, progress.rc, ...): library kestrov_resources.
const ResourceTable& ProgramResourceTable();

// The scripts only the tests load (test*.rc, msg_test.rc): library kestrov_test_resources.
const ResourceTable& TestResourceTable();
