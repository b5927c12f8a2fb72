// The windows of this subsystem.
namespace prisk {}
