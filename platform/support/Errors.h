// Status codes with the values BeOS gives them. A status is an int32: B_OK (0) for success, a
// negative value for a failure. On this platform a POSIX errno is never a status by itself: it is
// turned into one with status_for_errno().
#ifndef ERRORS_H
#define ERRORS_H

#include <limits.h>

#define B_GENERAL_ERROR_BASE INT_MIN
#define B_OS_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x1000)
#define B_APP_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x2000)
#define B_INTERFACE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x3000)
#define B_MEDIA_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)
#define B_POSIX_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x7000)

enum {
	B_OK = 0,
	B_NO_ERROR = 0,
	B_ERROR = -1,

	// General
	B_NO_MEMORY = B_GENERAL_ERROR_BASE,
	B_IO_ERROR,
	B_PERMISSION_DENIED,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_BAD_VALUE,
	B_MISMATCHED_VALUES,
	B_NAME_NOT_FOUND,
	B_NAME_IN_USE,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_CANCELED,
	B_NO_INIT,
	B_BUSY,
	B_NOT_ALLOWED,
	B_BAD_DATA,
	B_DONT_DO_THAT,

	// Threads, semaphores and ports
	B_BAD_SEM_ID = B_OS_ERROR_BASE,
	B_NO_MORE_SEMS,
	B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x100,
	B_NO_MORE_THREADS,
	B_BAD_THREAD_STATE,
	B_BAD_TEAM_ID,
	B_NO_MORE_TEAMS,
	B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x200,
	B_NO_MORE_PORTS,

	// Application kit
	B_BAD_REPLY = B_APP_ERROR_BASE,
	B_DUPLICATE_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_HANDLER,
	B_ALREADY_RUNNING,
	B_LAUNCH_FAILED,

	// Media kit
	B_STREAM_NOT_FOUND = B_MEDIA_ERROR_BASE,
	B_SERVER_NOT_FOUND,
	B_RESOURCE_NOT_FOUND,
	B_RESOURCE_UNAVAILABLE,
	B_BAD_SUBSCRIBER,
	B_SUBSCRIBER_NOT_ENTERED,
	B_BUFFER_NOT_AVAILABLE,
	B_LAST_BUFFER_ERROR,
	B_MEDIA_SYSTEM_FAILURE = B_MEDIA_ERROR_BASE + 0x100,
	B_MEDIA_BAD_NODE,
	B_MEDIA_NODE_BUSY,
	B_MEDIA_BAD_FORMAT,
	B_MEDIA_BAD_BUFFER,

	// Translation kit
	B_NO_TRANSLATOR = B_TRANSLATION_ERROR_BASE,
	B_ILLEGAL_DATA,

	// Storage kit
	B_FILE_ERROR = B_STORAGE_ERROR_BASE,
	B_FILE_NOT_FOUND,
	B_FILE_EXISTS,
	B_ENTRY_NOT_FOUND,
	B_NAME_TOO_LONG,
	B_NOT_A_DIRECTORY,
	B_DIRECTORY_NOT_EMPTY,
	B_DEVICE_FULL,
	B_READ_ONLY_DEVICE,
	B_IS_A_DIRECTORY,
	B_NO_MORE_FDS,
	B_CROSS_DEVICE_LINK,
	B_LINK_LIMIT,
	B_BUSTED_PIPE,
	B_UNSUPPORTED,
	B_PARTITION_TOO_SMALL,
};

#ifdef __cplusplus
extern "C" {
#endif

// The status that stands for a POSIX errno value: the kit code where BeOS has one (ENOENT is
// B_ENTRY_NOT_FOUND), otherwise B_POSIX_ERROR_BASE + errno. 0 gives B_OK.
int status_for_errno(int errnoValue);

// The errno value a status stands for, or 0 when it stands for none.
int errno_for_status(int status);

#ifdef __cplusplus
}
#endif

// strerror(status) gives a readable text for every status above, and the C library's text for a
// plain errno value; this kit provides the definition that the program links.

#endif
