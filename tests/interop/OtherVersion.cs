// Gives the peer's record library another version than the remote's.
[assembly: System.Reflection.AssemblyVersion("2.1.0.0")]
