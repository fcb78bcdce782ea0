#pragma once
// Objects, exceptions, files, the archive, documents and the message sink.
#include "platform/base/Archive.h"
#include "platform/base/Document.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Object.h"
